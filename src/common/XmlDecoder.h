#pragma once
// The text of an XML file as every reader of the program reads it: in
// UTF-8 whatever coding the file is in (see TextCodings.h), refused for an
// encoding the program cannot read or when it is not well-formed XML (see
// XmlScan.h).
#include "common/TextCodings.h"
#include "common/XmlScan.h"

#include <QIODevice>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace stemlyx {

// Why a text was refused, in English or Swedish, when `e` is one of the
// decoder's refusals (EUnknownEncoding, EDocumentType, EEntityReference,
// ENotWellFormed); empty otherwise.
std::string ReadingRefusalMessage(const std::exception& e, bool swedish);

// The text as the documents read it, in UTF-8; none when it is read as it
// is (valid UTF-8 that says so). With `declareUtf8` the declaration is made
// to name UTF-8 whenever it names another encoding. Raises EUnknownEncoding,
// EDocumentType, EEntityReference and ENotWellFormed. `markupInRoot`, when given, tells
// whether the root element holds comments, CDATA sections or instructions.
std::optional<TRepairedText> DecodeXmlText(std::string_view text, bool declareUtf8, bool* markupInRoot = nullptr);

// DecodeXmlText for a text read a piece at a time, the declaration made to
// name UTF-8. The text is held until its encoding and its prolog are read
// (up to the root element); each byte of it is looked at once. A text
// refused for its encoding or before its root element gives nothing; one
// refused later gives the text before the refused content, so that a
// reader reads on to it.
class TXmlDecoder {
public:
    explicit TXmlDecoder(bool declareUtf8 = true) : declareUtf8_(declareUtf8) {}
    std::string_view Feed(std::string_view piece, bool last);
    std::size_t Repaired() const { return utf8_.Repaired(); }
    // The encoding named when the text was refused for it; empty otherwise.
    const std::string& Refused() const { return refusedEncoding_; }
    // Refused for its encoding or by the scan (see TXmlScan).
    bool Failed() const { return refusal_ != TRefusal::None; }
    // Comments, CDATA sections or instructions inside the root element.
    bool MarkupInRoot() const { return scan_.MarkupInRoot(); }
    // Why, as every reader says it; empty when not refused.
    std::string RefusalMessage(bool swedish = false) const;
    // Raises the loader's exception when refused.
    void ThrowIfRefused() const;
    // Every byte given so far is the text's own: valid UTF-8 that says so.
    bool AsItStands() const { return decided_ && coding_.coding == TTextCoding::Utf8 && !rewritten_ && Repaired() == 0; }
    // The text the last Feed gave, taken out of the decoder.
    std::string TakeLast(std::string_view given);

private:
    enum class TRefusal { None, Encoding, Scan };
    std::string_view decode(std::string_view raw, bool last);
    std::string_view prolog(std::string_view text, bool last);
    std::string_view namedUtf8(std::string_view text, bool last);

    bool declareUtf8_ = true;
    bool decided_ = false;
    TDeclaredCoding coding_;
    std::size_t searched_ = 0; // of start_, for the end of its declaration
    std::string start_;        // the text's start until its encoding is known
    TUtf8Repair utf8_;
    // UTF-16 and UTF-32: a unit cut by a piece's end, a high surrogate
    // waiting for its low one.
    std::string unitCarry_;
    char32_t high_ = 0;
    bool firstUnit_ = true;
    std::string converted_;
    TXmlScan scan_;
    std::string held_; // the text until its root element starts
    std::string out_;
    bool rewritten_ = false;
    TRefusal refusal_ = TRefusal::None;
    std::string refusedEncoding_;
};

// A file read through the decoder: what a stream reader reads from it is
// the text as the documents read it, in UTF-8. Open it read-only after the
// file. A text the program refuses ends at once (see Failed).
class TXmlDecoderDevice : public QIODevice {
public:
    explicit TXmlDecoderDevice(QIODevice& source) : source_(source) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    std::size_t Repaired() const { return decoder_.Repaired(); }
    const std::string& Refused() const { return decoder_.Refused(); }
    bool Failed() const { return decoder_.Failed(); }
    std::string RefusalMessage(bool swedish = false) const { return decoder_.RefusalMessage(swedish); }
    void ThrowIfRefused() const { decoder_.ThrowIfRefused(); }
    // Reads what is left through the decoder, to its end or its refusal:
    // where a parser stopped early, the rest may hold the decoder's reason.
    void ReadToEnd();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source_;
    TXmlDecoder decoder_;
    std::string piece_;
    std::string pending_; // decoded text not yet read
    std::size_t at_ = 0;  // read so far of pending_
    bool ended_ = false;
};

} // namespace stemlyx
