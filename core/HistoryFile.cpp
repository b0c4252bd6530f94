#include "HistoryFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "Error.h"

namespace {

struct Mark {
    HistoryEncoding encoding;
    QByteArray bytes;
    QStringConverter::Encoding converter;
};

const Mark Marks[] = {
    {HistoryEncoding::Utf8WithMark, QByteArray("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {HistoryEncoding::Utf16LE, QByteArray("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {HistoryEncoding::Utf16BE, QByteArray("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

// Linux's narrow encoding is UTF-8.
constexpr QStringConverter::Encoding SystemEncoding = QStringConverter::Utf8;

QStringConverter::Encoding ConverterOf(HistoryEncoding e) {
    for (const Mark& m : Marks)
        if (m.encoding == e)
            return m.converter;
    return SystemEncoding;
}

QByteArray MarkOf(HistoryEncoding e) {
    for (const Mark& m : Marks)
        if (m.encoding == e)
            return m.bytes;
    return QByteArray();
}

}  // namespace

HistoryText DecodeHistory(const QByteArray& bytes) {
    HistoryText result;
    QByteArrayView body(bytes);
    QStringConverter::Encoding converter = SystemEncoding;
    for (const Mark& m : Marks)
        if (bytes.startsWith(m.bytes)) {
            result.encoding = m.encoding;
            converter = m.converter;
            body = body.sliced(m.bytes.size());
            break;
        }
    // Our mark is gone; a second one is text and stays, so it is written back.
    QStringDecoder decoder(converter, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(body);

    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        result.entries.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        result.entries.append(text.mid(start));
    return result;
}

QByteArray EncodeHistory(const QStringList& entries, HistoryEncoding encoding) {
    QString text;
    qsizetype size = 0;
    for (const QString& e : entries)
        size += e.size() + 2;
    text.reserve(size);
    for (const QString& e : entries) {
        text += e;
        text += QLatin1String("\r\n");
    }
    QStringEncoder encoder(ConverterOf(encoding), QStringConverter::Flag::Stateless);
    return MarkOf(encoding) + QByteArray(encoder.encode(text));
}

HistoryText ReadHistoryFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KelvaroError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KelvaroError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return DecodeHistory(bytes);
}

void WriteHistoryFile(const QString& path, const QStringList& entries, HistoryEncoding encoding) {
    QSaveFile file(path);
    const QByteArray bytes = EncodeHistory(entries, encoding);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw KelvaroError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}
