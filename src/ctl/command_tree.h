#pragma once
// The trees of the console commands. The process ends right after a command, and its heap with
// it: freeing a tree of a million nodes one allocation at a time would cost a large part of
// what reading it did. So a tree that a command finished with is left to the process's end;
// builds with the sanitizers (TALLIX_FREE_AT_EXIT) free it, so that their leak check stays
// meaningful. A tree given up by an exception is freed either way.
#include <exception>
#include <memory>

#include "model/tallix.h"

namespace tallix {

class CommandTree {
 public:
  CommandTree() : tree_(std::make_unique<TTallix>()) {}
  ~CommandTree() {
#ifndef TALLIX_FREE_AT_EXIT
    if (std::uncaught_exceptions() == 0) (void)tree_.release();
#endif
  }
  CommandTree(const CommandTree&) = delete;
  CommandTree& operator=(const CommandTree&) = delete;

  TTallix& operator*() const { return *tree_; }
  TTallix* operator->() const { return tree_.get(); }

 private:
  std::unique_ptr<TTallix> tree_;
};

}  // namespace tallix
