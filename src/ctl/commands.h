#pragma once
// The commands of tallixctl. Each takes the arguments after its own name and returns the exit
// status: 0 success, 1 failure of the operation. Wrong arguments throw UsageError (status 2,
// with the usage text); any other exception is printed as its message (status 1).
#include <stdexcept>
#include <string>
#include <vector>

namespace tallix {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int ExportCommand(const std::vector<std::string>& args);
int ImportCommand(const std::vector<std::string>& args);
int ListCommand(const std::vector<std::string>& args);
int AddCommand(const std::vector<std::string>& args);
int ReportCommand(const std::vector<std::string>& args);
int ChangesCommand(const std::vector<std::string>& args);
// Windows build only: survey_command.cpp.
int SurveyCommand(const std::vector<std::string>& args);
// Windows build only: discover_command.cpp, import_scheme_command.cpp.
int DiscoverCommand(const std::vector<std::string>& args);
int ImportSchemeCommand(const std::vector<std::string>& args);
// Windows build only: neighbourhood_command.cpp.
int NeighbourhoodCommand(const std::vector<std::string>& args);

// Throws UsageError unless args holds exactly `count` arguments.
void ExpectArgumentCount(const std::vector<std::string>& args, size_t count);

}  // namespace tallix
