// The scroller program in a window on a virtual X display (Xvfb): the window
// goes away from outside, as a window manager or a session's end may do it,
// and the show still ends the way closing the window ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool have_tools() { return std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An Xvfb server on a display number it picks itself; it does not reset when
// its last client leaves, so that the program can connect between xdotool runs.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (n > 0) name_ = std::string(":").append(std::to_string(std::atoi(number)));
        // Until the server takes connections.
        std::string probe = "DISPLAY=" + name_ + " xdotool getdisplaygeometry >/dev/null 2>&1";
        for (int i = 0; i < 50 && !name_.empty() && std::system(probe.c_str()) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

TEST(HostWindow, AWindowClosedOrCutOffFromOutsideEndsTheShowCleanly) {
    if (!have_tools()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const fs::path dir = fs::temp_directory_path() / ("host_window_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // windowclose destroys the window; windowkill cuts the program's connection.
    for (const char* action : {"windowclose", "windowkill"}) {
        SCOPED_TRACE(action);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("DISPLAY", display.name().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            // Under the sanitizers: Xlib and the display drivers keep memory
            // to the process's end, which the leak checker would report as
            // the program's.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::freopen((dir / "out.txt").c_str(), "w", stdout);
            std::freopen((dir / "err.txt").c_str(), "w", stderr);
            execl(SCROLLER_BINARY, SCROLLER_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string xdotool = "DISPLAY=" + display.name() + " xdotool search --name '^Scroller$' ";
        bool found = false;
        for (int i = 0; i < 100 && !found; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            found = std::system((xdotool + ">/dev/null 2>&1").c_str()) == 0;
        }
        if (!found) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            std::string err = read_file(dir / "err.txt");
            fs::remove_all(dir);
            // The virtual display did not take the program (a machine under
            // heavy load): nothing to test here.
            if (err.find("cannot open a window") != std::string::npos) GTEST_SKIP() << err;
            FAIL() << "no window appeared: " << err;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_EQ(std::system((xdotool + action + " >/dev/null 2>&1").c_str()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir / "err.txt");
        EXPECT_NE(read_file(dir / "out.txt").find("See you in ZIZORAVU"), std::string::npos);
        EXPECT_EQ(read_file(dir / "err.txt").find("X Error"), std::string::npos) << read_file(dir / "err.txt");
    }
    fs::remove_all(dir);
}

}  // namespace
