#pragma once
// tallixctl's one argument grammar. Every command declares its operands and options in the
// command table (main.cpp); ParseArguments turns the words after the command's name into
// Arguments, or throws UsageError naming the first fault it meets.
//
//   --opt value, --opt=value   an option's value; a flag takes none (--flag=x is wrong usage)
//   --word TEMPLATE BASE       an option of several values takes the next words (the first may
//                              also follow '=')
//   an option given twice      wrong usage
//   --                         ends the options: every word after it is an operand
//   numbers                    decimal digits, '-' in front where the range allows it
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallix {

// Wrong usage: exit status 2, the message in one line with a hint to the command's help.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ValueKind { Flag, Text, Number };

struct OptionRule {
  std::string_view name;  // "--parallel"
  ValueKind kind = ValueKind::Flag;
  long long low = 0, high = 0;  // the range of a Number
  size_t count = 1;             // words a Text option takes (--word TEMPLATE BASE: 2)
  std::string_view goesWith;    // an option without which this one means nothing, or empty
};

// The table's entries: a flag, an option with a text (or several words), a number option.
inline OptionRule Flag(std::string_view name, std::string_view goesWith = {}) {
  return OptionRule{name, ValueKind::Flag, 0, 0, 0, goesWith};
}
inline OptionRule TextOption(std::string_view name, std::string_view goesWith = {},
                             size_t count = 1) {
  return OptionRule{name, ValueKind::Text, 0, 0, count, goesWith};
}
inline OptionRule NumberOption(std::string_view name, long long low, long long high,
                               std::string_view goesWith = {}) {
  return OptionRule{name, ValueKind::Number, low, high, 1, goesWith};
}

struct CommandRule {
  std::string_view name;
  size_t minOperands = 0, maxOperands = 0;
  std::string_view operands;  // the operands as the synopsis names them: "STORE TEXT"
  std::vector<OptionRule> options;
};

class Arguments {
 public:
  const std::vector<std::string>& Operands() const { return operands_; }
  const std::string& Operand(size_t i) const { return operands_.at(i); }
  size_t OperandCount() const { return operands_.size(); }

  bool Has(std::string_view option) const;
  // The option's value (its first word); none when the option was not given.
  std::optional<std::string> Text(std::string_view option) const;
  std::string Text(std::string_view option, std::string fallback) const;
  // Every word of an option of several values, in order; empty when not given.
  const std::vector<std::string>& Values(std::string_view option) const;
  // A Number option's value, already checked against its range.
  long long Number(std::string_view option, long long fallback) const;
  // The options in the order they were given (for commands whose outputs follow that order).
  const std::vector<std::string>& Order() const { return order_; }

 private:
  friend Arguments ParseArguments(const CommandRule&, const std::vector<std::string>&);
  std::vector<std::string> operands_;
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
  std::vector<std::string> order_;
};

Arguments ParseArguments(const CommandRule& command, const std::vector<std::string>& words);

// A whole decimal number from low to high, or UsageError naming `what` (an option, say).
long long ParseNumber(std::string_view what, std::string_view text, long long low, long long high);

// True when the words ask for the command's help: "--help" (or "/?" on Windows) before "--".
bool AsksForHelp(const std::vector<std::string>& words);

}  // namespace tallix
