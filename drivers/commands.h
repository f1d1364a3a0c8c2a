#pragma once
// The one table of command codes. Commands below 256 can be disabled through
// the set of enabled commands; commands from 256 up are always enabled.
#include <cstdint>

namespace korvane {

enum : uint16_t {
    cmValid = 0,              // argument of Valid: was the view built correctly?
    cmQuit = 1,               // end the program's modal loop
    cmMenu = 3,               // enter menu selection
    cmClose = 4,              // close a window
    cmZoom = 5,               // zoom or restore a window
    cmResize = 6,             // keyboard move/resize of a window
    cmNext = 7,               // next window
    cmPrev = 8,               // previous window
    cmHelp = 9,
    cmOK = 10,
    cmCancel = 11,
    cmYes = 12,
    cmNo = 13,
    cmDefault = 14,           // broadcast: the default button presses itself
    cmCut = 20,
    cmCopy = 21,
    cmPaste = 22,
    cmUndo = 23,
    cmClear = 24,
    cmTile = 25,
    cmCascade = 26,
    cmValueChanged = 28,      // with Id and Data: a control's new value
    cmNew = 30,
    cmOpen = 31,
    cmSave = 32,
    cmSaveAs = 33,
    cmSaveAll = 34,
    cmChangeDir = 35,
    cmDosShell = 36,
    cmCloseAll = 37,
    cmDelete = 38,
    cmEdit = 40,
    cmScreenResized = 49,     // new width in Id, new height in InfoWord
    cmReceivedFocus = 50,     // broadcast, InfoPtr = the view (nil: terminal window)
    cmReleasedFocus = 51,     // broadcast, InfoPtr = the view (nil: terminal window)
    cmCommandSetChanged = 52, // broadcast
    cmScrollBarChanged = 53,  // broadcast, Id, Data, InfoPtr = the scroll bar
    cmScrollBarClicked = 54,  // broadcast, same fields
    cmSelectWindowNum = 55,   // broadcast, InfoPtr = the number 1..9
    cmListItemSelected = 56,  // broadcast, InfoPtr = the list viewer
    cmSystemClose = 57,       // the terminal asks the program to close
    cmRecordHistory = 60,     // broadcast
    cmFind = 82,              // text editing: find, replace, search again,
    cmReplace = 83,           // go to a line, redo
    cmSearchAgain = 84,
    cmGotoLine = 85,
    cmRedo = 86,
    cmGrabDefault = 61,       // broadcast, InfoPtr = the button
    cmReleaseDefault = 62,    // broadcast, InfoPtr = the button
    cmDemoButton = 100,
    cmDemoNext = 204,
    cmDemoPrev = 205,
    cmAbout = 220,
    cmCursorChanged = 700,    // broadcast, InfoPtr = the view
    cmUpdateTitle = 701,      // broadcast, InfoPtr = the editor whose file was renamed or saved
    cmTimerExpired = 702,     // broadcast to the program, Id = the timer (TProgram::SetTimer)
    cmFileFocused = 800,      // broadcast, InfoPtr = the focused TDirEntry (nil: none)
    cmFileChosen = 801,       // broadcast, InfoPtr = the list: Enter or double click
    cmFileGoUp = 802,         // broadcast: to the directory above
    cmFileHidden = 803,       // broadcast: hidden files shown or not
    cmChDirButton = 804,      // the directory dialog's Chdir button
    cmRevert = 805,           // the directory dialog's Revert button
    cmDirFocused = 806,       // broadcast, InfoPtr = the directory tree list
    cmTestDialog = 1003,
};

} // namespace korvane
