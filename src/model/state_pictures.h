#pragma once
// State pictures of the equipment tree view, by their number in the state image list. The
// check-box rules give 1 to 5 their meaning; the window uses 6 to 9 as markers. 0 and below
// show no picture (a new node has -1).
namespace tallix {

enum StatePicture : int {
  kNoPicture = -1,
  kNoState = 0,
  kUnchecked = 1,
  kChecked = 2,
  kPartlyChecked = 3,
  kRadioOff = 4,
  kRadioOn = 5,
  kAddedLine = 6,
  kRemovedLine = 7,
  kChangedLine = 8,
  kSurveyedHost = 9,
};

}  // namespace tallix
