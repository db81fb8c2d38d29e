// Web addresses handed to the system browser: which ones pass, and that the one that does
// reaches xdg-open as one untouched argument (a stand-in xdg-open on PATH records it).

#include "host/system_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/test_temp_dir.h"
#include "host/desktop_host.h"
#include "host/host_calls.h"

namespace host {
namespace {

// The refused rows cover an empty host, other schemes, a leading '-' that would read as an option,
// and a space, newline or non-ASCII byte inside an otherwise good address.
TEST(SystemBrowserTest, OnlyPlainHttpAddressesWithAHostAreWebAddresses) {
    const struct Case {
        const char* address;
        bool web;
    } cases[] = {
        {"https://www.marovia.example/mm/etc.asp?page_mode=notice", true},
        {"http://192.0.2.11:8080/", true},
        {"HTTPS://WWW.EXAMPLE.ORG", true},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"https://@evil.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"-https://example.org", false},
        {"ftp://example.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {"https://example.org/\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWebAddress(c.address), c.web) << c.address;
    }
}

// Puts a script named xdg-open at the front of PATH, where posix_spawnp finds it before a real
// one, and lets the tests read what it was given. The old PATH stays behind it because the script
// itself needs mv.
class FakeXdgOpen : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        const std::filesystem::path script = std::filesystem::path(dir_.path()) / "xdg-open";
        // Writes the argument count, then each argument on its own line, so one address gives "1"
        // and the address. The text goes to a .tmp file that mv then renames, so a reader does not
        // find the record half written.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record()
                              << ".tmp\" && mv \"" << record() << ".tmp\" \"" << record() << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        ::setenv("PATH", (dir_.path() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    std::string record() const { return dir_.path() + "/args"; }
    // What the stand-in was started with, once it has written it.
    std::string recorded() const {
        // The script runs in its own process, so this polls up to 500 times 10 ms, about 5
        // seconds. If the record does not come, the result is empty and the caller's comparison
        // fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(record()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    engine::TestTempDir dir_;
    std::string oldPath_;
};

TEST_F(FakeXdgOpen, TheAddressIsOneArgumentThatNoShellReads) {
    // Each character lies between 0x21 and 0x7E, so the address passes the check though it is full
    // of shell syntax.
    const std::string address = "https://example.org/$(touch%20pwned);id&x=`id`";
    ASSERT_TRUE(openInSystemBrowser(address));
    EXPECT_EQ(recorded(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_.path()) / "pwned"));
}

TEST_F(FakeXdgOpen, ARefusedAddressStartsNothing) {
    EXPECT_FALSE(openInSystemBrowser("file:///etc/passwd"));
    // Gives a wrongly started script time to leave its record before the check that there is none.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(record()));
}

// Headless runs and tests only log the page; a window's run opens it.
TEST_F(FakeXdgOpen, TheDesktopHostOpensPagesOnlyWhenTheWindowAsks) {
    DesktopHost desktop;
    desktop.install();
    const std::string page = "https://www.marovia.example/mm/etc.asp?page_mode=notice";
    ASSERT_TRUE(LoadWebViewByJNI(page, "", 1154, 480));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(record()));
    ASSERT_FALSE(desktop.calls().empty());
    // With the browser off, the request still shows in the host's call list, with the page as
    // first argument.
    EXPECT_EQ(desktop.calls().back().args.at(0), page);

    desktop.setOpensPagesInBrowser(true);
    ASSERT_TRUE(LoadWebViewByJNI(page, "", 1154, 480));
    EXPECT_EQ(recorded(), "1\n" + page + "\n");
    desktop.uninstall();
}

}  // namespace
}  // namespace host
