#include "common/TestUtil.h"

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

QByteArray HexBytes(const char* hex) {
    QByteArray compact = QByteArray(hex).replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(compact);
}

QByteArray HexBytes(std::initializer_list<const char*> parts) {
    QByteArray out;
    for (const char* p : parts) out += HexBytes(p);
    return out;
}

QString ToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray& b, std::ostream* os) { *os << '[' << b.toHex(' ').toStdString() << ']'; }
QT_END_NAMESPACE
