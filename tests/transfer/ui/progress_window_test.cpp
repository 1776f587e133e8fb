// The progress window during a real transfer (our YModem sender to our receiver over an
// in-memory line): fields, percent bar, Cancel. With TELVORA_SCREENSHOT=FILE it also
// saves a picture of the window mid-transfer (taken under Xvfb for docs/).
#include "dialogs/ui/built_dialog.h"
#include "platform/memory_line.h"
#include "support/fake_host.h"
#include "temp_dir.h"
#include "transfer/ui/percent_bar.h"
#include "transfer/ui/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace telvora;
using namespace telvora::transfer;

namespace {
std::string labelText(dialogs::BuiltDialog* d, int id) {
    auto* l = qobject_cast<QLabel*>(d->widget(id));
    return l ? l->text().toStdString() : std::string();
}
} // namespace

TEST(ProgressWindow, ShowsATransferInProgressAndCancels) {
    int argc = 1;
    char name[] = "progress_window_test";
    char* argv[] = {name};
    QApplication app(argc, argv);

    test::TempDir src, dst;
    std::string data(300 * 1024, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + (i >> 9));
    test::writeFile(src / "modem.img", data);

    auto line = platform::MemoryLine::create(4096);
    auto portA = line->end(platform::MemoryLine::A);
    auto portB = line->end(platform::MemoryLine::B);
    test::FakeHost hostA, hostB;
    std::uint64_t nowMs = 0;
    TransferSession sender(*portA, hostA, [&] { return nowMs; });
    TransferSession receiver(*portB, hostB, [&] { return nowMs; });
    ui::ProgressWindow window(nullptr, [&] { sender.cancel(); });
    sender.setView(&window);

    TransferRequest send;
    send.protocol = Protocol::YModem;
    send.direction = Direction::Send;
    send.transferDir = src.path();
    send.names = {"modem.img"};
    TransferRequest recv;
    recv.protocol = Protocol::YModem;
    recv.direction = Direction::Receive;
    recv.downloadDir = dst.path();
    ASSERT_TRUE(receiver.start(recv));
    ASSERT_TRUE(sender.start(send));
    ASSERT_NE(window.window(), nullptr);

    // What the program's receive service does for a transfer that claimed the line: hand
    // it what the port has (this memory line never holds more than the session takes).
    auto service = [](TransferSession& s, platform::SerialPort& port) {
        std::uint8_t buf[4096];
        if (std::size_t n = port.read(buf)) s.take({buf, n});
        s.pump();
    };
    auto tick = [&] {
        nowMs += 55;
        service(sender, *portA);
        service(receiver, *portB);
        sender.tick();
        receiver.tick();
    };
    // About 4 KB a tick: run until the file is a bit more than a third through.
    while (sender.snapshot().blockCount < 110) {
        tick();
        ASSERT_TRUE(sender.running());
    }
    app.processEvents();
    auto* d = window.window();
    EXPECT_EQ(d->windowTitle().toStdString(), "Sending File Using [YModem]");
    EXPECT_EQ(labelText(d, 122), "Sending:");
    EXPECT_EQ(labelText(d, 305), "modem.img");
    EXPECT_EQ(labelText(d, 121), std::to_string(data.size()));
    EXPECT_EQ(labelText(d, 301), "110");
    EXPECT_FALSE(labelText(d, 306).empty()); // more than a second has passed
    ASSERT_TRUE(window.bar()->permille());
    EXPECT_GT(*window.bar()->permille(), 300);
    EXPECT_LT(*window.bar()->permille(), 500);

    if (const char* shot = std::getenv("TELVORA_SCREENSHOT")) {
        d->show();
        app.processEvents();
        EXPECT_TRUE(d->grab().save(shot));
    }

    // Cancel: the sender sends its cancel sequence and ends; state 10 again.
    auto* cancel = qobject_cast<QPushButton*>(d->widget(dialogs::IdCancel));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    for (int i = 0; i < 200 && (sender.running() || receiver.running()); ++i)
        tick();
    EXPECT_EQ(sender.activityState(), 10);
    EXPECT_EQ(sender.resultCode(), 6);
    EXPECT_EQ(receiver.resultCode(), 2); // the receiver saw CAN
    EXPECT_EQ(window.window(), nullptr); // closed at the end
}
