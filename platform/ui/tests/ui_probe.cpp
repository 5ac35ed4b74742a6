// A window program for the start-up tests. First argument:
//   locale    prints numbers as the program writes and reads them, and the character locale
//   ask       asks a Yes/No question and prints the answer
//   instance  takes the single-instance lock; prints "holding" and waits to be activated, or
//             prints "activated the other" and ends with 3 when another instance holds it
//             (NST_PROBE_MARK names a file made once the lock is held)
//   platform  prints the platform the toolkit runs on
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"

#include <QGuiApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    ui::Application app(argc, argv, "UiProbe");
    if (!app.ok())
        return app.status();
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "locale") {
        char written[32];
        std::snprintf(written, sizeof written, "%.3f", 2.5);
        double read = std::strtod("1.25", nullptr);
        std::printf("%s %g %s\n", written, read, std::setlocale(LC_CTYPE, nullptr));
        return 0;
    }
    if (mode == "ask") {
        int answer = ui::messageBox("Overwrite the stock list?", notice::Buttons::YesNo,
                                    notice::Icon::Question);
        std::printf("%s\n", answer == notice::kIdYes ? "Yes" : "No");
        return 0;
    }
    if (mode == "platform") {
        std::printf("%s %d\n", QGuiApplication::platformName().toUtf8().constData(),
                    app.hasDisplay() ? 1 : 0);
        return 0;
    }
    if (mode == "instance") {
        bool activated = false;
        if (!app.singleInstance([&] {
                activated = true;
                ui::Application::quit(0);
            })) {
            std::printf("activated the other\n");
            return 3;
        }
        std::printf("holding\n");
        std::fflush(stdout);
        // Tells the test that the lock is held.
        if (const char* mark = std::getenv("NST_PROBE_MARK"))
            if (FILE* f = std::fopen(mark, "w"))
                std::fclose(f);
        QTimer::singleShot(30000, [] { ui::Application::quit(9); });
        int code = app.exec();
        std::printf("%s\n", activated ? "activated" : "not activated");
        return code;
    }
    return 2;
}
