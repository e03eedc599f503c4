// The pick-list pop-up frmPop: one shared window that offers the allowed
// values of a field in alphabetical order, directly below or above the field.
// Choosing an entry writes its text into the field; leaving the pop-up in any
// other way leaves the field as it was.
#pragma once

#include "platform/forms.h"

struct PopForm : ui::Form {
  using Kind = ui::Kind;
  PopForm();

  // clang-format off
  //                  name   kind           row col h   w   tab caption
  ui::Control& lst = Add({"lst", Kind::ListBox, 0,  0,  11, 18, 0,  ""});
  // clang-format on

  // The field the pop-up was opened for: the one a choice is written into.
  ui::Control* field = nullptr;
};

extern PopForm frmPop;

// The pop-up is at most this high, its frame included: ten entries show at
// once and longer lists scroll.
inline constexpr int kPopMaxHeight = 12;

// The caption of the arrow button beside a field with a pick list: a down
// arrow (the PC's code 25) and a blank.
inline constexpr const char* kPickArrow = "\u2193 ";

// Builds the pop-up anew, hidden and empty, as at program start.
void ResetPopList();
