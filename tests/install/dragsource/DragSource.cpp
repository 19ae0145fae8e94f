// A small window that starts a drag of the files on its command line when the left button goes
// down on it, so that a session driven by xdotool can drop files onto the program through the X
// drag-and-drop protocol as a file manager would. Exits when the drag ends.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class TDragSource : public QWidget {
public:
    explicit TDragSource(QList<QUrl> urls) : m_urls(std::move(urls)) {
        setWindowTitle(QStringLiteral("mb-drag-source"));
        setFixedSize(120, 80);
        setStyleSheet(QStringLiteral("background: #3060c0"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        QApplication::exit(done == Qt::CopyAction ? 0 : 2);
    }

private:
    QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& a : QApplication::arguments().mid(1)) urls << QUrl::fromLocalFile(a);
    if (urls.isEmpty()) return 2;
    TDragSource source(urls);
    source.move(1140, 800);
    source.show();
    return QApplication::exec();
}
