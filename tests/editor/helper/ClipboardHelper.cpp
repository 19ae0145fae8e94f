// A second program for the clipboard tests under a real X server.
//   copy OUT READY   puts a card's objects on the clipboard, writes their object stream to OUT,
//                    creates READY, and serves the clipboard until another program takes it
//                    (at most a minute)
//   paste OUT        pastes: an object list is written to OUT as its object stream and
//                    reported as "list N"; a text object as "text" and one "line:" per line; an
//                    illustration as "illust W×H"; nothing pasted exits with 1
//   png FILE W H     writes a W × H PNG for xclip to offer
//   probe            prints whether a clipboard manager could keep our data at exit
//   manager READY    owns the CLIPBOARD_MANAGER selection (a stand-in clipboard manager that
//                    takes nothing over), creates READY, and waits to be ended

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "editor/ClipboardTransfer.h"
#include "foundation/UserPrompt.h"
#include "graphics/HyperGraphic.h"
#include "graphics/Illust.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include <xcb/xcb.h>

namespace {

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        std::exit(2);
    }
}

// The objects of a business card: an ellipse, two lines of Japanese text, a
// line, a group, two illustrations that share one picture, and a filled frame under them.
std::vector<std::unique_ptr<TDrawObject>> CardObjects() {
    std::vector<std::unique_ptr<TDrawObject>> objects;
    auto frame = std::make_unique<TDrawRectangle>();
    frame->RectProperty().Rect = TCoordRect(200, 200, 8800, 4800);
    frame->FillProperty().BrushStyle = TBrushStyle::Solid;
    frame->FillProperty().Color = TColor(0xE0F0FF);
    auto ellipse = std::make_unique<TDrawEllipse>();
    ellipse->RectProperty().Rect = TCoordRect(500, 500, 2000, 2000);
    auto text = std::make_unique<TDrawCharacter>();
    text->RectProperty().Rect = TCoordRect(2500, 600, 8000, 2400);
    text->StrListProperty().Lines = {QStringLiteral(u"株式会社モリバン"), QStringLiteral(u"営業部　山田 太郎")};
    auto line = std::make_unique<TDrawLine>();
    line->StEdProperty().Start = TCoordPoint(500, 2600);
    line->StEdProperty().End = TCoordPoint(8500, 2600);
    auto group = std::make_unique<TDrawGroup>();
    for (int i = 0; i < 2; ++i) {
        auto member = std::make_unique<TDrawRectangle>();
        member->RectProperty().Rect = TCoordRect(600 + i * 1000, 3000, 1400 + i * 1000, 3800);
        group->Items().Add(std::move(member));
    }
    QImage pixels(30, 20, QImage::Format_RGB32);
    pixels.fill(QColor(200, 30, 60));
    const std::shared_ptr<TIllust> picture = TIllust::FromImage(pixels);
    // Card order: the first object is on top, so the filled frame comes last.
    objects.push_back(std::move(ellipse));
    objects.push_back(std::move(text));
    objects.push_back(std::move(line));
    objects.push_back(std::move(group));
    for (int i = 0; i < 2; ++i) {
        auto illust = std::make_unique<TDrawIllust>();
        illust->RectProperty().Rect = TCoordRect(5000 + i * 1500, 3000, 6200 + i * 1500, 3800);
        illust->IllustProperty().SetImage(picture);
        objects.push_back(std::move(illust));
    }
    objects.push_back(std::move(frame));
    return objects;
}

TCoordSystem ScreenSystem() {
    TCoordSystem s;
    s.LogicalWidth = s.LogicalHeight = 2540;
    s.DeviceWidth = s.DeviceHeight = 96;
    return s;
}

int Copy(const QString& out, const QString& ready) {
    const auto objects = CardObjects();
    TDrawObjList list;
    for (const auto& o : objects) list.Add(o.get());
    WriteFile(out, WriteObjectStream(list));
    SendToClipboard(list, ScreenSystem());
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard] {
        if (!clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    QTimer::singleShot(0, [ready] { WriteFile(ready, "ready"); });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

int Paste(const QString& out) {
    TConsolePrompt prompt;
    QTextStream stdOut(stdout);
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        std::fprintf(stderr, "offered: %s\n", qPrintable(data->formats().join(u' ')));
    TTransferResult result = Paste(prompt);
    if (result.IsEmpty()) return 1;
    if (result.IsObjectList) {
        TDrawObjList list;
        for (const auto& o : result.Objects) list.Add(o.get());
        WriteFile(out, WriteObjectStream(list));
        stdOut << "list " << list.Count() << "\n";
    } else if (auto* text = dynamic_cast<TDrawCharacter*>(result.Objects[0].get())) {
        stdOut << "text\n";
        for (const QString& line : text->Lines()) stdOut << "line:" << line << "\n";
    } else if (auto* illust = dynamic_cast<TDrawIllust*>(result.Objects[0].get())) {
        stdOut << "illust " << illust->GetImageSize().width() << "x" << illust->GetImageSize().height() << "\n";
    } else {
        stdOut << "other " << result.Objects[0]->GetClass().ClassName << "\n";
    }
    return 0;
}

// Owns CLIPBOARD_MANAGER with a window of its own until the process is ended.
int PretendManager(const QString& ready) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return 2;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t window = xcb_generate_id(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    static const char name[] = "CLIPBOARD_MANAGER";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) return 2;
    xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
    free(atom);
    xcb_flush(c);
    WriteFile(ready, "ready");
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    RegisterDrawObjKinds(DrawObjManager());
    InitializeClipboardTransfer(QStringLiteral(u"モリバンテラ２"));
    if (args.size() == 4 && args[1] == u"copy") return Copy(args[2], args[3]);
    if (args.size() == 3 && args[1] == u"paste") return Paste(args[2]);
    if (args.size() == 2 && args[1] == u"probe") {
        std::printf("%s\n", ClipboardManagerAvailable() ? "manager" : "none");
        return 0;
    }
    if (args.size() == 3 && args[1] == u"manager") return PretendManager(args[2]);
    if (args.size() == 5 && args[1] == u"png") {
        QImage image(args[3].toInt(), args[4].toInt(), QImage::Format_RGB32);
        image.fill(QColor(40, 90, 200));
        return image.save(args[2], "PNG") ? 0 : 2;
    }
    std::fprintf(stderr, "usage: clipboard_helper copy OUT READY | paste OUT | png FILE W H\n");
    return 2;
}
