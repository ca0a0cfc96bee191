#pragma once
// Numbers of the notification commands exchanged between requests, pages and the main window.
// The receiver looks the details up in the sender; the number alone says what happened.

namespace korva::notify {

constexpr int kChecksumDone = 104;    // checksum negotiation finished (checksum request)
constexpr int kRemoteAnswer = 105;    // the head answered "/REMOTE+" or "/REMOTE-"
constexpr int kErrorText = 106;       // error text ready in the error request
constexpr int kReplyReady = 107;      // reply text ready in a page's request
constexpr int kStatusTexts = 112;     // the status page has new mode and beam-mode texts
constexpr int kTimerReset = 113;      // the timer request was reset
constexpr int kVersionAnswer = 118;   // version answer received
constexpr int kWindowChanged = 1280;  // a window editor's rectangle was moved with the mouse

}  // namespace korva::notify
