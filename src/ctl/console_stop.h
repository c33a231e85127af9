#pragma once
// Ctrl+C and Ctrl+Break as a request to stop, for the commands that can end early and still
// report what they found (Windows).

namespace tallix {

// From construction until Remove() (or destruction) the console's Ctrl+C and Ctrl+Break set the
// request instead of ending the process. One object at a time.
class ConsoleStop {
 public:
  // `wake` is called on the console's control thread once the request is set, for a command
  // whose main thread waits on something other than the request.
  explicit ConsoleStop(void (*wake)() = nullptr);
  ~ConsoleStop() { Remove(); }
  ConsoleStop(const ConsoleStop&) = delete;
  ConsoleStop& operator=(const ConsoleStop&) = delete;

  // Ctrl+C ends the process again; the request keeps its value.
  void Remove();
  bool Requested() const;

 private:
  bool installed_ = false;
};

}  // namespace tallix
