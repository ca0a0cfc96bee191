#pragma once
// Reads the head's status, operating-hours and level answers (and the beam-mode
// acknowledgements) field by field into a StatusDisplay, and keeps the texts the main window
// shows: the operation mode, the beam mode and whether the head is running.

#include <string>

#include "status/StatusDisplay.h"

namespace korva {

class CStatusReader {
public:
    explicit CStatusReader(StatusDisplay& display) : display_(display) {}

    // Everything a reply for the status page may be: picks the readers by what the text holds.
    // Replies without "ACK" are ignored unless they carry "?STAT ERROR".
    void OnReply(const std::string& text);

    void ReadStatusReport(const std::string& text);
    void ReadHoursReport(const std::string& text);
    void ReadBeamMode(const std::string& text);
    void ShowNoData();

    std::string GetModeText() const { return modeText_; }
    std::string GetBeamModeText() const { return beamModeText_; }
    bool IsRunning() const { return running_; }
    // The RUN button sets the flag before the head has confirmed anything.
    void SetRunning(bool running) { running_ = running; }

private:
    void ReadModeAndValues(const std::string& text);
    void ReadLevelReport(const std::string& text);

    StatusDisplay& display_;
    std::string modeText_;
    std::string beamModeText_;
    bool running_ = false;
};

// "%ih:%imin" of a counter in seconds, both parts truncated: 754 gives "0h:12min".
std::string FormatHours(long seconds);

// Whether the head takes "!LEV n" at any time (newer than 4.1) rather than only "!RUN n".
// Compared in single precision, so that "4.1" itself is not newer than 4.1; an empty or
// unreadable version counts as 0.
bool HeadTakesLevelCommand(const std::string& laserVersion);

// The command a move of the RUN level slider sends, or an empty text for none: heads newer
// than 4.1 get "!LEV n" always; older ones get "!RUN n" while running and nothing otherwise.
std::string LevelSliderCommand(int position, bool running, const std::string& laserVersion);

}  // namespace korva
