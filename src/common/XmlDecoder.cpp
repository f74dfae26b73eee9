/*
 * Turns XML text in UTF-8, UTF-16, UTF-32 or a single-byte coding into checked UTF-8, whole or a
 * piece at a time. Feed settles the coding once, then sends each piece through decode, the scan
 * and, until the root element starts, prolog, which holds text back and rewrites the declaration.
 * The views passed on may point into the caller's piece or into buffers that are reused, so a
 * result must be used before the next Feed. The device pulls blocks from its source through the
 * same Feed and serves what comes out.
 */
#include "common/XmlDecoder.h"

#include <algorithm>
#include <cstring>

namespace stemlyx {

using namespace codings;

std::optional<TRepairedText> DecodeXmlText(std::string_view text, bool declareUtf8, bool* markupInRoot)
{
    TXmlDecoder d(declareUtf8);
    const std::string_view out = d.Feed(text, true);
    d.ThrowIfRefused();
    if (markupInRoot)
        *markupInRoot = d.MarkupInRoot();
    // Address and size are compared, not bytes: the same view back means that no step had to build
    // a changed copy.
    if (out.data() == text.data() && out.size() == text.size())
        return std::nullopt;
    TRepairedText r;
    r.bytes = d.Repaired();
    r.text = d.TakeLast(out);
    return r;
}

std::string_view TXmlDecoder::Feed(std::string_view piece, bool last)
{
    if (Failed())
        return {};
    std::string_view raw = piece;
    if (!decided_) {
        // The start is held until it shows its encoding: the first bytes,
        // then a declaration's end. A whole text is not copied.
        auto shown = [&](std::string_view s) {
            if (last)
                return true;
            // Four bytes are needed to tell the marks apart: FF FE 00 00 of UTF-32LE begins with
            // FF FE of UTF-16LE.
            if (s.size() < 4)
                return false;
            if (WideCoding(s) || Utf8MarkSize(s) > 0)
                return true;
            return DeclarationShown(s, false, searched_);
        };
        if (start_.empty() && shown(piece)) {
            raw = piece;
        } else {
            // start_ now begins with the bytes just looked at in piece, so searched_ still holds
            // and the second look goes on from it.
            start_.append(piece);
            if (!shown(start_))
                return {};
            // raw points into start_, and so may the result, which is why start_ is kept until the
            // next call.
            raw = start_;
        }
        decided_ = true;
        coding_ = DeclaredCoding(raw);
        // A mark of UTF-16 or UTF-32 is taken away with its unit.
        scan_ = TXmlScan(coding_.coding == TTextCoding::Utf8);
        if (!coding_.known) {
            refusal_ = TRefusal::Encoding;
            refusedEncoding_ = coding_.name.empty() ? std::string("?") : coding_.name;
            std::string().swap(start_);
            return {};
        }
    } else if (!start_.empty()) {
        std::string().swap(start_); // given on by the last call
    }
    std::string_view text = decode(raw, last);
    // Asked before the scan moves on: the piece that starts the root still has to go through
    // prolog, to come out after the text held.
    const bool inProlog = !scan_.PastProlog();
    if (!scan_.Feed(text, last)) {
        refusal_ = TRefusal::Scan;
        if (!scan_.RootBegun()) {
            std::string().swap(held_);
            return {};
        }
        if (!inProlog)
            return text.substr(0, scan_.At());
        // The text held and this piece, the declaration named anew: up to
        // the refused content.
        const std::string_view all = prolog(text, true);
        // prolog may have swapped away the buffer under text, so only its size is used. The
        // difference in size moves At() past the held text and a changed declaration: with 100
        // bytes held, a piece of 50, At() 20 and ISO-8859-1 renamed to UTF-8, all has 145 bytes
        // and the cut is at 20 + 95 = 115. If all is the shorter one, the unsigned difference
        // wraps and the sum still comes out right.
        return all.substr(0, scan_.At() + (all.size() - text.size()));
    }
    if (inProlog)
        return prolog(text, last);
    return text;
}

std::string_view TXmlDecoder::decode(std::string_view raw, bool last)
{
    switch (coding_.coding) {
    case TTextCoding::Utf8: return utf8_.Feed(raw, last);
    case TTextCoding::Windows1252:
    case TTextCoding::Latin1:
    case TTextCoding::Latin9:
        // Only ASCII: the same text in every one of them.
        if (AllAscii(raw))
            return raw;
        converted_.clear();
        converted_.reserve(raw.size() + raw.size() / 8 + 16);
        AppendSingleBytes(coding_.coding, raw, converted_);
        return converted_;
    default: break;
    }
    // UTF-16 or UTF-32, a unit at a time; what cannot be read as a character
    // is U+FFFD.
    const bool utf16 = coding_.coding == TTextCoding::Utf16LE || coding_.coding == TTextCoding::Utf16BE;
    const bool little = coding_.coding == TTextCoding::Utf16LE || coding_.coding == TTextCoding::Utf32LE;
    const std::size_t unit = utf16 ? 2 : 4;
    converted_.clear();
    // A two-byte unit becomes at most three bytes of UTF-8. For UTF-32 half the size is an
    // estimate that the string may outgrow.
    converted_.reserve(raw.size() * (utf16 ? 3 : 1) / 2 + 16);
    auto value = [&](const char* p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        char32_t v = 0;
        // k counts from the low byte of the value: of the big-endian bytes 00 41, k = 0 takes 41
        // and k = 1 takes 00, which gives 0x41.
        for (std::size_t k = 0; k < unit; ++k)
            v |= char32_t(u[little ? k : unit - 1 - k]) << (8 * k);
        return v;
    };
    auto take = [&](char32_t v) {
        if (firstUnit_) {
            firstUnit_ = false;
            if (v == 0xFEFF)
                return;
        }
        if (!utf16) {
            AppendUtf8(converted_, v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) ? char32_t(0xFFFD) : v);
            return;
        }
        if (high_ != 0) {
            const char32_t high = high_;
            high_ = 0;
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // D83D DE00, for example, gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(converted_, 0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00));
                return;
            }
            // The high surrogate found no partner. It becomes U+FFFD, and v itself is still read
            // below, so the character after it is not lost.
            AppendUtf8(converted_, 0xFFFD);
        }
        if (v >= 0xD800 && v <= 0xDBFF)
            high_ = v;
        else
            AppendUtf8(converted_, v >= 0xDC00 && v <= 0xDFFF ? char32_t(0xFFFD) : v);
    };
    std::size_t i = 0;
    // Completes the unit that the last piece cut. A piece too short for that leaves the carry
    // waiting, and the loop below finds nothing to read.
    if (!unitCarry_.empty()) {
        while (unitCarry_.size() < unit && i < raw.size())
            unitCarry_ += raw[i++];
        if (unitCarry_.size() == unit) {
            take(value(unitCarry_.data()));
            unitCarry_.clear();
        }
    }
    for (; i + unit <= raw.size(); i += unit)
        take(value(raw.data() + i));
    unitCarry_.append(raw.substr(i));
    if (last) {
        // A cut unit, a waiting high surrogate or both together end the text with one U+FFFD.
        if (!unitCarry_.empty() || high_ != 0)
            AppendUtf8(converted_, 0xFFFD);
        unitCarry_.clear();
        high_ = 0;
    }
    return converted_;
}

std::string_view TXmlDecoder::prolog(std::string_view text, bool last)
{
    const std::string_view given = namedUtf8(text, last);
    if (!declareUtf8_ || given.empty() || !scan_.OtherVersion())
        return given;
    // Version 1.x is read as 1.0, as XML 1.0 says; the stream readers name
    // it so.
    if (given.data() != out_.data())
        out_.assign(given);
    // An XML declaration has its version before its encoding, so VersionAt() still holds after the
    // encoding was renamed.
    out_.replace(scan_.VersionAt(), scan_.VersionSize(), "1.0");
    rewritten_ = true;
    return out_;
}

std::string_view TXmlDecoder::namedUtf8(std::string_view text, bool last)
{
    // Read on where the last piece stopped, over the text held with this one.
    std::string_view all = text;
    if (!held_.empty()) {
        held_.append(text);
        all = held_;
    }
    if (!scan_.PastProlog() && !last) {
        if (all.data() != held_.data())
            held_.assign(all);
        return {};
    }
    // The declaration names UTF-8 from here on.
    const std::size_t mark = Utf8MarkSize(all);
    std::size_t at = 0, size = 0;
    if (declareUtf8_ && DeclaredName(all.substr(mark), at, size) && !Utf8Name(all.substr(mark + at, size))) {
        rewritten_ = true;
        // In the decoder's own text where it is there.
        for (std::string* own : {&converted_, &held_})
            if (all.data() == own->data()) {
                own->replace(mark + at, size, "UTF-8");
                out_.swap(*own);
                std::string().swap(held_);
                return out_;
            }
        // The text lies in memory that is not edited in place, such as the caller's piece, so it
        // is copied with the new name.
        out_.clear();
        AppendNamedUtf8(all, mark + at, size, out_);
        return out_;
    }
    if (all.data() == held_.data()) {
        out_.swap(held_);
        std::string().swap(held_);
        return out_;
    }
    return all;
}

// Moves out the buffer when given is its whole content. Other views, such as one cut short by a
// refusal or one of the caller's own text, are copied.
std::string TXmlDecoder::TakeLast(std::string_view given)
{
    for (std::string* s : {&out_, &converted_, &start_, &utf8_.buffer_})
        if (given.data() == s->data() && given.size() == s->size())
            return std::move(*s);
    return std::string(given);
}

std::string ReadingRefusalMessage(const std::exception& e, bool swedish)
{
    if (const auto* f = dynamic_cast<const ENotWellFormed*>(&e))
        return NotWellFormedMessage(f->which(), f->line(), f->name(), swedish);
    if (const auto* r = dynamic_cast<const EEntityReference*>(&e))
        return EntityReferenceMessage(r->which(), r->reference(), r->line(), swedish);
    if (const auto* t = dynamic_cast<const EDocumentType*>(&e))
        return DocumentTypeMessage(t->name(), t->line(), swedish);
    if (const auto* c = dynamic_cast<const EUnknownEncoding*>(&e))
        return UnknownEncodingMessage(c->name(), swedish);
    return std::string();
}

std::string TXmlDecoder::RefusalMessage(bool swedish) const
{
    switch (refusal_) {
    case TRefusal::Encoding: return UnknownEncodingMessage(refusedEncoding_, swedish);
    case TRefusal::Scan: return scan_.Message(swedish);
    default: return std::string();
    }
}

void TXmlDecoder::ThrowIfRefused() const
{
    // A text refused for its encoding never reaches scan_, so that refusal is raised here.
    if (refusal_ == TRefusal::Encoding)
        throw EUnknownEncoding(refusedEncoding_);
    scan_.ThrowIfRefused();
}

// With nothing pending and the source not ended this is at least 1, which keeps QIODevice::atEnd()
// false while the decoder is still holding text back.
qint64 TXmlDecoderDevice::bytesAvailable() const
{
    // Until the source has ended there is more to come.
    return static_cast<qint64>(pending_.size() - at_) + (ended_ ? 0 : 1) + QIODevice::bytesAvailable();
}

qint64 TXmlDecoderDevice::readData(char* data, qint64 maxSize)
{
    constexpr std::size_t kPiece = std::size_t(1) << 16;
    // A block may give no text while the start or the prolog is held, so blocks are read until
    // there is text or the source ends.
    while (at_ == pending_.size() && !ended_) {
        piece_.resize(kPiece);
        const qint64 got = source_.read(piece_.data(), static_cast<qint64>(kPiece));
        if (got < 0) {
            setErrorString(source_.errorString());
            ended_ = true;
            return -1;
        }
        // Feed gives out held text when told of the end. A source that does not report its end
        // with the last block is caught by the next read of 0 bytes, which feeds an empty last
        // piece.
        ended_ = got == 0 || source_.atEnd();
        const std::string_view text = decoder_.Feed(std::string_view(piece_.data(), static_cast<std::size_t>(got)), ended_);
        if (decoder_.Failed()) {
            setErrorString(QString::fromStdString(decoder_.RefusalMessage()));
            ended_ = true;
        }
        // After a refusal this is the text before the refused content: it is still served, and
        // later calls return 0.
        pending_.assign(text.data(), text.size());
        at_ = 0;
    }
    const std::size_t n = std::min(pending_.size() - at_, static_cast<std::size_t>(std::max<qint64>(maxSize, 0)));
    std::memcpy(data, pending_.data() + at_, n);
    at_ += n;
    return static_cast<qint64>(n);
}

void TXmlDecoderDevice::ReadToEnd()
{
    std::string rest(std::size_t(1) << 16, '\0');
    while (!Failed() && read(rest.data(), static_cast<qint64>(rest.size())) > 0) {
    }
}

} // namespace stemlyx
