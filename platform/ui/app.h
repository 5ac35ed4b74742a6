// Start-up of a window program and its message boxes.
//
//   int main(int argc, char** argv) {
//       ui::Application app(argc, argv, "Nesting");
//       if (!app.ok())
//           return app.status();              // no installation: one message, -1
//       if (!app.singleInstance([&] { frame.activate(); }))
//           return 0;                         // the running instance was activated
//       ... create the main window ...
//       return app.exec();
//   }
//
// Without a display (neither DISPLAY nor WAYLAND_DISPLAY, or a DISPLAY whose server does not
// answer, and no QT_QPA_PLATFORM given) the program runs on the offscreen platform and answers questions as a console program does (the
// "Answers" section, else the closing answer; see NstNotice); with a display every message goes to
// a message box. The start-up resets LC_NUMERIC to "C" after the toolkit set the user's locale, so
// numbers are written and read with a point.
#pragma once

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstexport.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

class NST_EXPORT Application {
  public:
    // `program` names the profile ("<program>\<section>" of the per-user settings), the single-
    // instance lock and the default caption of message boxes.
    Application(int& argc, char** argv, std::string_view program);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // False when the installation could not be opened (the message was shown); main then returns
    // status() (-1).
    bool ok() const { return status_ == 0; }
    int status() const { return status_; }

    // Takes the program's single-instance lock. True: this is the one instance, and a later start
    // calls `onActivate` here. False: another instance held it and was asked to activate; the
    // program ends. A lock that cannot be made is logged and the program runs.
    bool singleInstance(std::function<void()> onActivate);

    // True on a real display, false on the offscreen platform.
    bool hasDisplay() const;

    // Runs the event loop until the last window closes or quit(); returns the exit code.
    int exec();
    static void quit(int code = 0);

    // The running application (nullptr before one was made).
    static Application* instance();
    const std::string& program() const { return program_; }

    // The program's profile.
    std::string profileString(std::string_view section, std::string_view name,
                              std::string_view fallback = {}) const;
    int profileInt(std::string_view section, std::string_view name, int fallback = 0) const;
    bool writeProfileString(std::string_view section, std::string_view name,
                            std::string_view value) const;
    bool writeProfileInt(std::string_view section, std::string_view name, int value) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string program_;
    int status_ = 0;
};

// Makes the toolkit's application object for code that runs without an Application (a library's
// dialog called by a host that has none, a test): the offscreen platform when there is no display,
// LC_NUMERIC "C". Does nothing when one exists.
NST_EXPORT void ensureToolkit();

// The caption of message boxes that give none (the program's name by default).
NST_EXPORT void setMessageCaption(std::string_view caption);
NST_EXPORT std::string messageCaption();

// The window program's message box for its own texts: through NstNotice's sink, so that every box
// is recorded in tests and answered from a script where no person can answer. Returns the answer
// (notice::kIdOk, kIdYes...).
NST_EXPORT int messageBox(std::string_view text, notice::Buttons buttons = notice::Buttons::Ok,
                          notice::Icon icon = notice::Icon::None);
NST_EXPORT int messageBox(std::string_view text, std::string_view caption,
                          notice::Buttons buttons = notice::Buttons::Ok,
                          notice::Icon icon = notice::Icon::None);

// A beep of a pitch and a length, as a program signals a refused click: the platform's bell on a
// display, nothing offscreen. beepCount() counts every beep of the process (for tests).
NST_EXPORT void beep(int hertz, int milliseconds);
NST_EXPORT int beepCount();

// Runs every event that waits in the program's queue (a program's own message pump while it
// waits for something without returning to its event loop).
NST_EXPORT void pumpMessages();

// The message-box sink that window programs install on a display: a modal box with the message's
// caption (else the message caption above), buttons and icon.
class NST_EXPORT MessageBoxSink : public notice::Sink {
  public:
    int show(const notice::Message& message) override;
};

} // namespace ui
