#pragma once
// The program's exception classes. Every error carries its message as the user sees it
// (Japanese for user-facing errors, the method name for programming errors).

#include <QString>
#include <QByteArray>
#include <exception>

// The base of every exception the program raises (the platform's exception class).
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Declares an exception class with a fixed base; an optional default message.
#define MB_DECLARE_EXCEPTION(Name, Base)                 \
    class Name : public Base {                          \
    public:                                             \
        using Base::Base;                               \
    };

#define MB_DECLARE_EXCEPTION_WITH_DEFAULT(Name, Base, DefaultMessage) \
    class Name : public Base {                                       \
    public:                                                          \
        using Base::Base;                                            \
        Name() : Base(QStringLiteral(DefaultMessage)) {}             \
    };

// The platform's stream and file errors.
MB_DECLARE_EXCEPTION(EStreamError, Exception)
MB_DECLARE_EXCEPTION_WITH_DEFAULT(EReadError, EStreamError, u"ストリーム読み込みエラー")
MB_DECLARE_EXCEPTION_WITH_DEFAULT(EWriteError, EStreamError, u"ストリーム書き込みエラー")
MB_DECLARE_EXCEPTION(EFOpenError, EStreamError)
MB_DECLARE_EXCEPTION(EFCreateError, EStreamError)
// Text that is not a number or date in the fixed formats.
MB_DECLARE_EXCEPTION(EConvertError, Exception)
// An index outside a list.
MB_DECLARE_EXCEPTION_WITH_DEFAULT(EListError, Exception, u"リストのインデックスが範囲を超えています")
// An object of the wrong class where a particular class is required.
MB_DECLARE_EXCEPTION_WITH_DEFAULT(EInvalidCast, Exception, u"無効なクラスキャストです")

// A data file whose content is not what the reader expects.
MB_DECLARE_EXCEPTION_WITH_DEFAULT(EDataFileException, Exception, u"データファイルが不正です")
