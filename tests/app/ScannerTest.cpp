// Scanning over SANE with its test backend (SANE_CONFIG_DIR points at a folder whose dll.conf
// names only "test"): devices, sizes that follow resolution and area, grey and colour, the
// feeder, forced error statuses, cancel, and the reader's remembered source and last good image.

#include "SaneTestBackend.h"
#include "app/ScanReader.h"
#include "app/Scanner.h"
#include "common/ScriptedPrompt.h"
#include "foundation/LBLEnviron.h"
#include "foundation/UserPrompt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Drives a scanner session, and the reader built on it, against SANE's simulated devices, which
// the fixture selects before each test body. The usual path is to open a device, apply resolution,
// mode and area, then acquire; the returned record carries the outcome, image, page count and
// error text. Special device options such as a forced read status are set on the open session,
// before the transfer or from its page callback. The last test goes through the reader instead,
// with a scripted UI answering for the options dialog and counters standing in for window guards
// and the busy cursor.
class SaneTest : public ::testing::Test {
protected:
    void SetUp() override { UseSaneTestBackend(); }
};

// Sizes are in millimetres. The area starts at (10, 20), so w = 80, h = 100 gives the rectangle
// 10..90 by 20..120. Without a positive w no area is set and h is ignored.
TScanOptions Options(int dpi, const char* mode, double w = 0, double h = 0) {
    TScanOptions o;
    o.Resolution = dpi;
    o.Mode = QString::fromLatin1(mode);
    if (w > 0) {
        o.HasArea = true;
        o.Left = 10;
        o.Top = 20;
        o.Right = 10 + w;
        o.Bottom = 20 + h;
    }
    return o;
}

TEST_F(SaneTest, DevicesAndCapabilities) {
    TScannerSession session;
    const QList<TScanSource> sources = session.Sources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].Name, QStringLiteral("test:0"));
    EXPECT_EQ(sources[1].Name, QStringLiteral("test:1"));
    EXPECT_TRUE(sources[0].Label.endsWith(QStringLiteral("(test:0)")));
    session.Open(QStringLiteral("test:0"));
    const TScanCapabilities caps = session.Capabilities();
    EXPECT_TRUE(caps.Modes.contains(QStringLiteral("Color")));
    EXPECT_TRUE(caps.Sources.contains(QStringLiteral("Automatic Document Feeder")));
    EXPECT_GT(caps.MaxResolution, 300);
    EXPECT_TRUE(caps.HasArea);
    EXPECT_DOUBLE_EQ(caps.MaxX, 200.0);
    // An unknown device is a status message.
    EXPECT_THROW(session.Open(QStringLiteral("nosuch:9")), EScannerException);
}

TEST_F(SaneTest, SizeFollowsResolutionAndAreaInGreyAndColour) {
    struct Case {
        int dpi;
        const char* mode;
        double w, h;
        QImage::Format format;
    } cases[] = {
        {50, "Gray", 80, 100, QImage::Format_Grayscale8},
        {100, "Gray", 80, 100, QImage::Format_Grayscale8},
        {75, "Color", 40, 30, QImage::Format_RGB888},
        {150, "Color", 30, 50, QImage::Format_RGB888}  // the test device sets its area in whole millimetres,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi " << c.mode << " " << c.w << "x" << c.h);
        TScannerSession session;
        session.Open(QStringLiteral("test:0"));
        // Set for the grey cases too; the colour cases need it, because the pixel check below only
        // passes on a picture whose channels differ.
        session.SetOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));
        session.Apply(Options(c.dpi, c.mode, c.w, c.h));
        const TAcquisition a = session.Acquire();
        ASSERT_EQ(a.Result, TScanResult::Image) << a.Error.toStdString();
        EXPECT_EQ(a.Pages, 1);
        EXPECT_EQ(a.Resolution, c.dpi);
        EXPECT_EQ(a.Image.format(), c.format);
        // Millimetres become pixels through 25.4 mm per inch: 80 mm gives about 157.5 pixels at 50
        // dpi and 315 at 100 dpi. The tolerance of one pixel leaves room for rounding in either
        // direction.
        EXPECT_NEAR(a.Image.width(), c.w / 25.4 * c.dpi, 1.0);
        EXPECT_NEAR(a.Image.height(), c.h / 25.4 * c.dpi, 1.0);
        if (c.format == QImage::Format_RGB888) {
            // The colour pattern holds pixels that are not grey.
            bool colour = false;
            // Samples every third pixel in both directions and stops both loops at the first one
            // with unequal channels, since a single such pixel is proof enough.
            for (int y = 0; y < a.Image.height() && !colour; y += 3)
                for (int x = 0; x < a.Image.width() && !colour; x += 3) {
                    const QColor p = a.Image.pixelColor(x, y);
                    colour = p.red() != p.green() || p.green() != p.blue();
                }
            EXPECT_TRUE(colour);
        }
    }
}

TEST_F(SaneTest, FeederScansEveryPageAndKeepsTheLastGoodOne) {
    {
        TScannerSession session;
        session.Open(QStringLiteral("test:0"));
        TScanOptions o = Options(30, "Gray");
        o.Source = QStringLiteral("Automatic Document Feeder");
        session.Apply(o);
        int seen = 0;
        // The empty first argument means no cancel check. The second is called with the running
        // page count, so seen ends up holding the last count reported.
        const TAcquisition a = session.Acquire({}, [&](int pages) { seen = pages; });
        EXPECT_EQ(a.Result, TScanResult::Image);
        EXPECT_EQ(a.Pages, 10);  // the test feeder holds ten pages
        EXPECT_EQ(seen, 10);
        EXPECT_TRUE(a.Error.isEmpty());
    }
    RunSaneScan([] {
        // The third transfer fails: the second page is kept and the failure reported.
        TScannerSession session;
        session.Open(QStringLiteral("test:0"));
        TScanOptions o = Options(30, "Gray");
        o.Source = QStringLiteral("Automatic Document Feeder");
        session.Apply(o);
        // The fault is armed from the page callback once two pages are through, so the first two
        // transfers run normally and the next one fails. The lambda captures the session by
        // reference because it changes the device in the middle of Acquire.
        const TAcquisition a = session.Acquire({}, [&](int pages) {
            if (pages == 2) session.SetOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR"));
        });
        // A feeder run that breaks off after good pages still counts as an image, with the error
        // text filled in beside it. A caller therefore has to look at Error even when Result is
        // Image.
        EXPECT_EQ(a.Result, TScanResult::Image);
        EXPECT_EQ(a.Pages, 2);
        EXPECT_FALSE(a.Image.isNull());
        // 9 is the number of SANE_STATUS_IO_ERROR in the SANE standard, the status forced above.
        EXPECT_EQ(a.Error, ScanStatusMessage(9));
    });
}

TEST_F(SaneTest, ForcedStatusesBecomeMessages) {
    struct Case {
        const char* status;
        TScanResult result;
        QString message;
    } cases[] = {
        {"SANE_STATUS_DEVICE_BUSY", TScanResult::Failed, QStringLiteral(u"スキャナーは使用中です")},
        {"SANE_STATUS_JAMMED", TScanResult::Failed, QStringLiteral(u"原稿が詰まりました")},
        {"SANE_STATUS_NO_DOCS", TScanResult::Failed, QStringLiteral(u"原稿がセットされていません")},
        {"SANE_STATUS_COVER_OPEN", TScanResult::Failed, QStringLiteral(u"スキャナーのカバーが開いています")},
        {"SANE_STATUS_IO_ERROR", TScanResult::Failed,
         QStringLiteral(u"接続機器から反応がありません。\r接続や電源がONかどうかを確認し、\r再度実行してみて下さい。\r"
                        u"また、スキャナーが間違っている\r可能性もありますので、併せてご\r確認下さい")},
        {"SANE_STATUS_NO_MEM", TScanResult::Failed, QStringLiteral(u"メモリ不足")},
        {"SANE_STATUS_ACCESS_DENIED", TScanResult::Failed, QStringLiteral(u"スキャナーを使用する権限がありません")},
        {"SANE_STATUS_INVAL", TScanResult::Failed, QStringLiteral(u"設定できない値です")},
        {"SANE_STATUS_UNSUPPORTED", TScanResult::Failed, QStringLiteral(u"スキャナーがこの操作に対応していません")},
        {"SANE_STATUS_CANCELLED", TScanResult::Cancelled, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        RunSaneScan([&] {
            // A session local to each case, so every status is forced on a newly opened device.
            TScannerSession session;
            session.Open(QStringLiteral("test:0"));
            session.Apply(Options(30, "Gray"));
            session.SetOption(QStringLiteral("read-return-value"), QString::fromLatin1(c.status));
            const TAcquisition a = session.Acquire();
            EXPECT_EQ(a.Result, c.result);
            EXPECT_EQ(a.Error, c.message);
            EXPECT_TRUE(a.Image.isNull());
        });
    }
    // 99 lies outside the SANE status numbers and falls through to the general message.
    EXPECT_EQ(ScanStatusMessage(99), QStringLiteral(u"不明なエラー"));
    // A value the device refuses.
    TScannerSession session;
    session.Open(QStringLiteral("test:0"));
    // A refused option value is thrown at once, whereas a failed transfer comes back inside the
    // TAcquisition.
    EXPECT_THROW(session.SetOption(QStringLiteral("mode"), QStringLiteral("Infrared")), EScannerException);
}

TEST_F(SaneTest, CancelBetweenReads) {
    RunSaneScan([] {
        TScannerSession session;
        session.Open(QStringLiteral("test:0"));
        session.Apply(Options(200, "Color"));
        int asked = 0;
        // The check answers no twice and yes the third time. The count of exactly 3 below also
        // shows that Acquire does not ask again after a yes.
        const TAcquisition a = session.Acquire([&] { return ++asked > 2; });
        EXPECT_EQ(a.Result, TScanResult::Cancelled);
        EXPECT_TRUE(a.Image.isNull());
        EXPECT_TRUE(a.Error.isEmpty());
        EXPECT_EQ(asked, 3);
    });
}

// The reader's side of the dialog: scripted options, counted window guards.
struct TScriptedScanUi : IScanUi {
    // An empty optional plays the user cancelling the options dialog.
    std::optional<TScanOptions> Answer = Options(30, "Gray");
    QString ForceStatus;
    QString OpenedPicture;
    // Guards counts every guard handed out and only grows; GuardsAlive counts those not yet
    // destroyed, so it returns to 0 only if each one was released.
    int Guards = 0, GuardsAlive = 0;
    struct Guard : TWindowGuard {
        explicit Guard(int& alive) : Alive(alive) { ++Alive; }
        ~Guard() override { --Alive; }
        // Refers to the UI's own counter, so the UI object must outlive its guards.
        int& Alive;
    };
    std::optional<TScanOptions> AskOptions(const TScanCapabilities&) override { return Answer; }
    std::unique_ptr<TWindowGuard> DisableWindows() override {
        ++Guards;
        return std::make_unique<Guard>(GuardsAlive);
    }
    // The reader owns its session, so this hook is where the test can reach the device and force a
    // status on it.
    void DeviceOpened(TScannerSession& s) override {
        if (!ForceStatus.isEmpty()) s.SetOption(QStringLiteral("read-return-value"), ForceStatus);
    }
};

struct CountingCursor : IBusyCursor {
    int shown = 0, restored = 0;
    void Show() override { ++shown; }
    void Restore() override { ++restored; }
};

TEST_F(SaneTest, ReaderKeepsTheLastGoodImageAndRestoresOnEveryWayOut) {
    RunSaneScan([] {
        QTemporaryDir dir;
        TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
        TScriptedPrompt prompt;
        CountingCursor cursor;
        SetBusyCursor(&cursor);
        TScriptedScanUi ui;
        TScannerReader reader(ui, &environ);

        QList<TScanSource> sources;
        // The result is the index to preselect: 0 when nothing is remembered or the remembered
        // device is gone, 1 once test:1 has been read.
        EXPECT_EQ(reader.FillSources(sources), 0);
        SetLastScanSource(&environ, QStringLiteral("gone:3"));  // a source that no longer exists
        EXPECT_EQ(reader.FillSources(sources), 0);

        // Matched without regard to case, opened and remembered by the device's own name.
        reader.Read(QStringLiteral("TEST:1"));
        EXPECT_EQ(reader.LastAcquisition().Result, TScanResult::Image);
        const QImage first = reader.Image();
        EXPECT_FALSE(first.isNull());
        EXPECT_EQ(LastScanSource(&environ), QStringLiteral("test:1"));
        EXPECT_EQ(reader.FillSources(sources), 1);

        // A failed transfer: raised, and the image stays the first one.
        ui.ForceStatus = QStringLiteral("SANE_STATUS_JAMMED");
        // Resolution and mode differ from the first scan, so an image wrongly replaced by this one
        // could not compare equal to it.
        ui.Answer = Options(60, "Color");
        try {
            reader.Read(QStringLiteral("test:1"));
            ADD_FAILURE() << "no exception";
        } catch (const EScannerException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"原稿が詰まりました"));
        }
        EXPECT_EQ(reader.Image(), first);

        // Cancelled at the options: no new image either.
        ui.ForceStatus.clear();
        // With no options Read returns normally and records Cancelled; unlike the failed transfer
        // it raises nothing.
        ui.Answer.reset();
        reader.Read(QStringLiteral("test:0"));
        EXPECT_EQ(reader.LastAcquisition().Result, TScanResult::Cancelled);
        EXPECT_EQ(reader.Image(), first);

        // Two transfers (one good, one failed), each restored; none for the cancelled options.
        EXPECT_EQ(ui.Guards, 2);
        // Zero here covers the throwing read as well: its guard was released while the exception
        // left Read.
        EXPECT_EQ(ui.GuardsAlive, 0);
        EXPECT_EQ(BusyCount(), 0);
        EXPECT_EQ(cursor.shown, 2);
        EXPECT_EQ(cursor.restored, 2);
        // The cursor is a local object registered globally, so it is unregistered before it goes
        // out of scope.
        SetBusyCursor(nullptr);
    });
}

}  // namespace
