#pragma once
// The commands of tallixctl. Each takes its arguments, parsed by the grammar of arguments.h
// from the command table in main.cpp, and returns the exit status: 0 success, 1 failure of
// the operation. Wrong arguments throw UsageError (status 2, one line with a hint to the
// command's help); any other exception is printed as its message (status 1).
#include "ctl/arguments.h"

namespace tallix {

int ExportCommand(const Arguments& args);
int ImportCommand(const Arguments& args);
int ListCommand(const Arguments& args);
int AddCommand(const Arguments& args);
int ReportCommand(const Arguments& args);
int ChangesCommand(const Arguments& args);
// Windows build only: survey_command.cpp.
int SurveyCommand(const Arguments& args);
// Windows build only: discover_command.cpp, import_scheme_command.cpp.
int DiscoverCommand(const Arguments& args);
int ImportSchemeCommand(const Arguments& args);
// Windows build only: publish_command.cpp.
int PublishCommand(const Arguments& args);
// Windows build only: directory_command.cpp.
int DirectoryCommand(const Arguments& args);
// Windows build only: neighbourhood_command.cpp.
int NeighbourhoodCommand(const Arguments& args);

}  // namespace tallix
