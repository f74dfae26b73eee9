/*
 * Checks a text, handed over in pieces, for well-formed XML 1.0 without keeping it, and words each
 * refusal in English or Swedish. Feed joins characters cut between pieces and passes the bytes to
 * run, a state machine whose state lives in members and so carries on over piece borders. Inside
 * the root, tagsAhead takes plain tags whole and leaves the rest to run. The open elements stand
 * on a stack, checked against end tags. The first refusal is stored with its place and line and
 * stops the reading; Message and ThrowIfRefused then give it out. The last piece must be fed as
 * such, since endOfText finds a text cut short.
 */
#include "common/XmlScan.h"

#include "common/TextCodings.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stemlyx {

using namespace codings;
using W = ENotWellFormed::TWhat;

std::string DocumentTypeMessage(const std::string& name, std::size_t line, bool swedish)
{
    // The escaped bytes are UTF-8 for "…", standing for the declarations left out of the message.
    // A name without them would look like a plain document type, which the program does accept.
    const std::string type = "(<!DOCTYPE " + ShownName(name) + " [ \xE2\x80\xA6 ]>)";
    const std::string at = line == 0 ? std::string() : (swedish ? "rad " : "line ") + std::to_string(line) + ": ";
    return at + (swedish ? "filen inneh\xC3\xA5ller en dokumenttypdeklaration " + type +
                               " med egna deklarationer (entiteter, standardv\xC3\xA4rden f\xC3\xB6r attribut), som "
                               "programmet inte l\xC3\xA4ser."
                         : "the file holds a document type declaration " + type +
                               " with declarations of its own (entities, default attribute values), which the "
                               "program does not read.");
}

// The text for what() is English. The name and line are kept as well, so that DocumentTypeMessage
// can word the same refusal in Swedish later.
EDocumentType::EDocumentType(const std::string& name, std::size_t line)
    : ERunError(Kind::Parse, DocumentTypeMessage(name, line, false)), name_(name), line_(line)
{
}

std::string EntityReferenceMessage(EEntityReference::TWhat what, const std::string& reference, std::size_t line,
                                   bool swedish)
{
    // The reference is shown as it stood in the file, with its "&" and, if it got that far, its
    // ";".
    const std::string shown = "\"" + ShownName(reference) + "\"";
    const std::string at = (swedish ? "rad " : "line ") + std::to_string(line) + ": ";
    switch (what) {
    case EEntityReference::TWhat::Undeclared:
        return at + (swedish ? "filen h\xC3\xA4nvisar till entiteten " + shown +
                                   ", som den inte deklarerar (programmet l\xC3\xA4ser bara &lt; &gt; &amp; &apos; "
                                   "&quot; och teckenreferenser)."
                             : "the file refers to the entity " + shown +
                                   ", which it does not declare (the program reads only &lt; &gt; &amp; &apos; "
                                   "&quot; and character references).");
    case EEntityReference::TWhat::NotACharacter:
        return at + (swedish ? "filen h\xC3\xA4nvisar till tecknet " + shown + ", som XML inte till\xC3\xA5ter."
                             : "the file refers to the character " + shown + ", which XML does not allow.");
    // NoReference comes here: a "&" followed by something that cannot form a reference, or one cut
    // by the text's end.
    default:
        return at + (swedish ? "filen inneh\xC3\xA5ller ett \"&\" som inte inleder n\xC3\xA5gon entitets- eller "
                               "teckenreferens (vid " +
                                   shown + "); i XML skrivs tecknet \"&amp;\"."
                             : "the file holds a \"&\" that begins no entity or character reference (at " + shown +
                                   "); in XML the character is written \"&amp;\".");
    }
}

namespace {

// A name from the file, at most its first 60 bytes and "…".
std::string Shown(const std::string& name)
{
    if (name.size() <= 60)
        return name;
    std::size_t cut = 60;
    // Moves back over UTF-8 continuation bytes so that no character is split. With "å" in bytes 59
    // and 60, name[60] is a continuation byte, the cut moves to 59 and the whole letter is
    // dropped.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "\xE2\x80\xA6";
}

} // namespace

EEntityReference::EEntityReference(TWhat what, const std::string& reference, std::size_t line)
    : ERunError(Kind::Parse, EntityReferenceMessage(what, reference, line, false)), what_(what), reference_(reference),
      line_(line)
{
}

std::string NotWellFormedMessage(ENotWellFormed::TWhat what, std::size_t line, const std::string& name, bool swedish)
{
    const std::string n = std::to_string(line);
    // Built whether or not the message shows a name; it is just "" in quotes for those that do
    // not.
    const std::string q = "\"" + Shown(name) + "\"";
    // Each as "rad n: text", but for the first four, kept as "Text (rad n)".
    auto tail = [&](const char* sv, const char* en) {
        return std::string(swedish ? sv : en) + (swedish ? " (rad " : " (line ") + n + ")";
    };
    auto head2 = [&](const std::string& text) { return (swedish ? "rad " : "line ") + n + ": " + text; };
    // For a message without a name in it: picks the language and leaves the line to head2.
    auto head = [&](const char* sv, const char* en) { return head2(swedish ? sv : en); };
    switch (what) {
    case W::AfterDocument:
        return tail("Filen inneh\xC3\xA5ller mer efter dokumentets slut", "The file holds more after the end of its document");
    case W::BeforeRoot:
        return tail("Filen inneh\xC3\xA5ller text f\xC3\xB6re dokumentets rotelement",
                    "The file holds text before the root element of its document");
    case W::RepeatedAttribute:
        return swedish ? "Filen anger attributet " + q + " tv\xC3\xA5 g\xC3\xA5nger i samma starttagg (rad " + n + ")"
                       : "The file gives the attribute " + q + " twice in one start tag (line " + n + ")";
    case W::ManyAttributes: {
        // The number comes from the constant that attributeNamed checks against, so message and
        // limit cannot drift apart.
        const std::string most = std::to_string(ENotWellFormed::kMaxAttributes);
        return swedish ? "Filen har en starttagg med fler \xC3\xA4n " + most +
                             " attribut, fler \xC3\xA4n programmet l\xC3\xA4ser (rad " + n + ")"
                       : "The file has a start tag with more than " + most +
                             " attributes, more than the program reads (line " + n + ")";
    }
    // The name here is a code point such as "U+0001", made by PointName, and so it stands without
    // quotes.
    case W::Character:
        return swedish ? head2("filen inneh\xC3\xA5ller tecknet " + name + ", som XML inte till\xC3\xA5ter.")
                       : head2("the file holds the character " + name + ", which XML does not allow.");
    case W::DoubleHyphen:
        return head("filen har \"--\" inuti en kommentar, vilket XML inte till\xC3\xA5ter.",
                    "the file has \"--\" inside a comment, which XML does not allow.");
    case W::CdataEndInText:
        return head("filen har \"]]>\" i en text, vilket XML inte till\xC3\xA5ter.",
                    "the file has \"]]>\" in a text, which XML does not allow.");
    case W::LessThanInValue:
        return head("filen har ett \"<\" i ett attributv\xC3\xA4rde, vilket XML inte till\xC3\xA5ter.",
                    "the file has a \"<\" in an attribute value, which XML does not allow.");
    case W::DeclarationNotFirst:
        return head("filens XML-deklaration st\xC3\xA5r inte f\xC3\xB6rst i filen.",
                    "the file's XML declaration does not stand first in the file.");
    case W::Declaration:
        return head("filens XML-deklaration \xC3\xA4r inte skriven som XML s\xC3\xA4ger.",
                    "the file's XML declaration is not written as XML says.");
    case W::Version:
        return swedish ? head2("filen anger XML-versionen " + q + "; programmet l\xC3\xA4ser XML 1.0.")
                       : head2("the file declares the XML version " + q + "; the program reads XML 1.0.");
    case W::Standalone:
        return swedish ? head2("filens XML-deklaration anger standalone=" + q +
                               "; XML till\xC3\xA5ter bara \"yes\" och \"no\".")
                       : head2("the file's XML declaration gives standalone=" + q +
                               "; XML allows only \"yes\" and \"no\".");
    case W::ReservedTarget:
        return swedish ? head2("filen har en processinstruktion med det reserverade namnet " + q + ".")
                       : head2("the file has a processing instruction with the reserved name " + q + ".");
    case W::DocumentTypePlace:
        return head("filen har en dokumenttypdeklaration som inte st\xC3\xA5r ensam f\xC3\xB6re rotelementet.",
                    "the file has a document type declaration that does not stand alone before the root element.");
    case W::BadDocumentType:
        return head("filens dokumenttypdeklaration \xC3\xA4r inte skriven som XML s\xC3\xA4ger.",
                    "the file's document type declaration is not written as XML says.");
    case W::BadName:
        return swedish ? head2("filen har namnet " + q + ", som XML inte till\xC3\xA5ter.")
                       : head2("the file has the name " + q + ", which XML does not allow.");
    case W::EndTagMismatch:
        return head("sluttaggen h\xC3\xB6r inte till det \xC3\xB6ppna elementet; dess egen sluttagg v\xC3\xA4ntades.",
                    "the end tag does not belong to the open element; its own end tag was expected.");
    case W::CutShort:
        return head("filen tar slut mitt i dokumentet, d\xC3\xA4r resten av dokumentet och dess sluttaggar "
                    "v\xC3\xA4ntades; filen \xC3\xA4r troligen avkortad.",
                    "the file ends in the middle of the document, where the rest of the document and its end tags "
                    "were expected; the file is probably cut short.");
    case W::NoRoot:
        return head("ingen XML hittades; en hpr-fil \xC3\xA4r ett XML-dokument med elementet HarvestedProduction.",
                    "no XML was found; an hpr file is an XML document with the element HarvestedProduction.");
    case W::BadStartTag:
        return head("en starttagg som slutar med \">\" v\xC3\xA4ntades.", "a start tag ending in \">\" was expected.");
    case W::BadEndTag:
        return head("en sluttagg som slutar med \">\" v\xC3\xA4ntades.", "an end tag ending in \">\" was expected.");
    case W::BadAttribute:
        return head("ett attribut skrivet namn=\"v\xC3\xA4rde\" v\xC3\xA4ntades.",
                    "an attribute written name=\"value\" was expected.");
    case W::NoElementName:
        return head("ett elementnamn v\xC3\xA4ntades efter \"<\".", "an element name was expected after \"<\".");
    case W::BadInstruction:
        return head("en processinstruktion som slutar med \"?>\" v\xC3\xA4ntades.",
                    "a processing instruction ending in \"?>\" was expected.");
    }
    // Reached only by a value outside the enumeration; each named case returns above.
    return std::string();
}

ENotWellFormed::ENotWellFormed(TWhat what, std::size_t line, const std::string& name)
    : ERunError(Kind::Parse, NotWellFormedMessage(what, line, name, false)), what_(what), line_(line), name_(name)
{
}

// Makes a copy of `e` whose message also shows the start of the offending line. `text` must be the
// text that was scanned, from its beginning, or the line counted out here is another one.
ENotWellFormed::ENotWellFormed(const ENotWellFormed& e, std::string_view text)
    : ERunError(Kind::Parse, [&] {
          std::size_t start = 0;
          for (std::size_t line = 1; line < e.line() && start < text.size(); ++line) {
              const std::size_t next = text.find('\n', start);
              start = next == std::string_view::npos ? text.size() : next + 1;
          }
          // Start is still 0 for the first line, where a byte-order mark may stand; it is stepped
          // over so that it does not show in the message.
          if (start == 0)
              start = Utf8MarkSize(text);
          // The line ends at CR as well as LF, so that a CR LF ending leaves no stray CR, and at
          // 40 bytes, since XML is often written as one very long line.
          std::size_t end = start;
          while (end < text.size() && text[end] != '\n' && text[end] != '\r' && end - start < 40)
              ++end;
          std::string shown(text.substr(start, end - start));
          // what() gives the message as a C string, which a zero byte would end early. Text in
          // UTF-16 read as bytes is full of them.
          std::erase(shown, '\0');
          return std::string(e.what()) + "\nLine: " + std::to_string(e.line()) + "\n" + shown;
      }()),
      what_(e.what_), line_(e.line_), name_(e.name_)
{
}

namespace {

// Used for "not found" and, as base_, to tell that run is reading a character joined from two
// pieces, which has no place of its own in the current piece.
constexpr std::size_t npos = std::string_view::npos;

// The '\n' of a text.
inline std::size_t Lines(const char* d, std::size_t n)
{
    // Refusals take their line from here, and Feed counts a finished piece with it, so the
    // scanning loops need not count lines as they go.
    std::size_t lines = 0, i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each lane counting to at most 255.
    const __m128i newline = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i counts = _mm_setzero_si128();
        // A comparison gives 0xFF, that is -1, for a newline, and subtracting it adds 1 to that
        // lane. After 255 rounds a lane holds at most 255; one more round could wrap it to 0 and
        // lose 256 lines.
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16)
            counts = _mm_sub_epi8(counts,
                                  _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), newline));
        // Adds the sixteen lanes up into two 64-bit halves, eight lanes each, and both halves must
        // go into the total.
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lines += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    // The last bytes, fewer than sixteen, or the whole text where SSE2 is absent.
    for (; i < n; ++i)
        lines += d[i] == '\n';
    return lines;
}

// Of a reference, the bytes kept for its message: more than sixty
// characters of four bytes.
constexpr std::size_t kReferenceKept = 256;
// Of a name, a declaration's value or a document type's name: the bytes
// kept for a message.
constexpr std::size_t kKept = 256;

// Bits, so that one lookup answers both questions. A character that may begin a name has both,
// because it may also stand later in one.
enum : unsigned char { kStart = 1, kName = 2 };

// Built at compile time and filled for ASCII only. Bytes from 0x80 have no class here, so callers
// must test for them first and decode the character instead.
struct TClasses {
    unsigned char c[256] = {};
    constexpr TClasses()
    {
        for (int k = 'a'; k <= 'z'; ++k)
            c[k] = kStart | kName;
        for (int k = 'A'; k <= 'Z'; ++k)
            c[k] = kStart | kName;
        // The colon counts as an ordinary name character: prefixes and namespaces are not looked
        // at in this scan.
        c['_'] = c[':'] = kStart | kName;
        for (int k = '0'; k <= '9'; ++k)
            c[k] = kName;
        c['-'] = c['.'] = kName;
    }
};
constexpr TClasses kClasses;

// The characters beyond ASCII that may begin a name. The gaps matter: U+00D7 and U+00F7, the
// multiplication and division signs, lie between letters but are none. ASCII is settled by
// kClasses before this is asked.
bool NameStartPoint(char32_t v)
{
    return (v >= 0xC0 && v <= 0xD6) || (v >= 0xD8 && v <= 0xF6) || (v >= 0xF8 && v <= 0x2FF) ||
           (v >= 0x370 && v <= 0x37D) || (v >= 0x37F && v <= 0x1FFF) || (v >= 0x200C && v <= 0x200D) ||
           (v >= 0x2070 && v <= 0x218F) || (v >= 0x2C00 && v <= 0x2FEF) || (v >= 0x3001 && v <= 0xD7FF) ||
           (v >= 0xF900 && v <= 0xFDCF) || (v >= 0xFDF0 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0xEFFFF);
}

bool NamePoint(char32_t v)
{
    // Adds what may follow but not begin a name: the middle dot, combining marks and the two tie
    // characters.
    return NameStartPoint(v) || v == 0xB7 || (v >= 0x300 && v <= 0x36F) || (v >= 0x203F && v <= 0x2040);
}

// The character of UTF-8 at d[i], its bytes in `size`; U+FFFD for bytes
// that are no character.
char32_t PointAt(const unsigned char* d, std::size_t i, std::size_t n, std::size_t& size)
{
    const unsigned char c = d[i];
    // The lead byte alone gives the size. A continuation byte, 0x80 to 0xBF, gives 0, since no
    // character begins with it.
    const std::size_t want = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (want == 0 || i + want > n) {
        // Size 1 rather than 0, so that a caller which steps on by `size` gets past the byte.
        size = 1;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload; each following byte then adds six bits. For E2 82 AC: 2, then
    // 2 * 64 + 2 = 0x82, then 0x82 * 64 + 0x2C = 0x20AC, the euro sign.
    char32_t v = want == 1 ? c : want == 2 ? (c & 0x1F) : want == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < want; ++k)
        v = (v << 6) | (d[i + k] & 0x3F);
    size = want;
    return v;
}

// At d[i], a character of a name (the first of it when `first`): its size
// in bytes, 0 when it is none.
std::size_t NameCharAt(const unsigned char* d, std::size_t i, std::size_t n, bool first)
{
    const unsigned char c = d[i];
    // ASCII is answered from the table without decoding, the common case in tag names.
    if (c < 0x80)
        return (kClasses.c[c] & (first ? kStart : kName)) != 0 ? 1 : 0;
    std::size_t size = 0;
    const char32_t v = PointAt(d, i, n, size);
    return (first ? NameStartPoint(v) : NamePoint(v)) ? size : 0;
}

bool XmlChar(char32_t v)
{
    // Decides for character references, whose number can be anything. Zero, other controls, the
    // surrogates from U+D800 to U+DFFF, U+FFFE, U+FFFF and numbers above U+10FFFF fall outside.
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

// A control character XML does not allow: below U+0020 but tab, LF, CR.
inline bool Control(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// At a 0xEF lead byte: U+FFFE or U+FFFF.
inline bool NonCharacter(const unsigned char* d, std::size_t i, std::size_t n)
{
    // EF BF BE and EF BF BF. All three bytes must be in the chunk, which is one reason why Feed
    // holds back a character cut by a piece's end.
    return i + 2 < n && d[i + 1] == 0xBF && (d[i + 2] == 0xBE || d[i + 2] == 0xBF);
}

std::string PointName(char32_t v)
{
    // Room for "U+", the eight digits an unsigned value can need at most, and the closing zero.
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(v));
    return b;
}

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Also the answer for ';', by which referenceByte notices "&#x;", a reference without digits.
    return -1;
}

// From i, the first of `a`, `b`, `c`, a control character XML does not
// allow and a 0xEF lead byte (U+FFFE and U+FFFF begin with it); n when none.
inline std::size_t NextStop(const unsigned char* d, std::size_t i, std::size_t n, unsigned char a, unsigned char b,
                            unsigned char c)
{
#if defined(__SSE2__)
    // The three stop bytes may be equal: a caller with fewer of them repeats one, as the comment
    // and CDATA states do.
    const __m128i va = _mm_set1_epi8(static_cast<char>(a)), vb = _mm_set1_epi8(static_cast<char>(b)),
                  vc = _mm_set1_epi8(static_cast<char>(c)), ef = _mm_set1_epi8(static_cast<char>(0xEF)),
                  low = _mm_set1_epi8(0x1F), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'),
                  cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // min(v, 0x1F) equals v just for bytes up to 0x1F, compared without sign, so bytes from
        // 0x80 are not taken for controls. The andnot then takes tab, LF and CR out.
        const __m128i control = _mm_andnot_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, cr)),
            _mm_cmpeq_epi8(_mm_min_epu8(v, low), v));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc)),
            _mm_or_si128(control, _mm_cmpeq_epi8(v, ef)));
        // Bit k stands for byte d[i + k], so the lowest bit set is the first stop byte.
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    // Must stop at the same bytes as the loop above, or the result would depend on where a byte
    // falls in its block of sixteen.
    for (; i < n; ++i) {
        const unsigned char x = d[i];
        if (x == a || x == b || x == c || x == 0xEF || Control(x))
            return i;
    }
    return n;
}

bool LowerXml(const std::string& t) { return t == "xml"; }

bool AnyCaseXml(const std::string& t)
{
    // Setting bit 0x20 makes an ASCII capital small, so "XML" and "Xml" match too.
    return t.size() == 3 && (t[0] | 0x20) == 'x' && (t[1] | 0x20) == 'm' && (t[2] | 0x20) == 'l';
}

bool PubidChar(unsigned char c, char quote)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // An apostrophe is allowed in a public identifier, but between apostrophes it would be the
    // closing quote.
    if (c == '\'')
        return quote == '"';
    // strchr also finds the zero that ends its string, so a zero byte has to be ruled out
    // separately.
    return std::strchr(" \r\n-()+,./:=?;!*#@$_%", c) != nullptr && c != 0;
}

} // namespace

// Turns an index in run's chunk into one in the piece. A joined character began in an earlier
// piece, and for that the place is given as 0.
std::size_t TXmlScan::inPiece(std::size_t at) const { return base_ == npos ? 0 : base_ + at; }

// Stores the refusal but does not leave the caller: run ends when its loop next tests Failed().
// What a step does after this, such as moving i or in_, no longer matters, since place and line
// are already fixed.
void TXmlScan::refuse(W what, std::size_t at, const std::string& name)
{
    refusal_ = TRefusal::Form;
    what_ = what;
    name_ = name;
    at_ = inPiece(at);
    // With 4 newlines in earlier pieces and 2 before the place in this one, the line is 7. For a
    // joined character the piece's own newlines come after it and are left out.
    line_ = lines_ + 1 + (base_ == npos ? 0 : Lines(piece_, base_ + at));
}

// Refuses at the '<' where the markup began instead of at the byte that showed what it was. If the
// '<' was in an earlier piece, its line was saved by Feed and the place is 0.
void TXmlScan::refuseAtLt(W what, const std::string& name)
{
    refusal_ = TRefusal::Form;
    what_ = what;
    name_ = name;
    at_ = ltHere_ ? ltAt_ : 0;
    line_ = ltHere_ ? lines_ + 1 + Lines(piece_, ltAt_) : ltLine_;
}

// The same for a reference, which is reported at its '&' however many bytes were read since.
void TXmlScan::refuseReference(EEntityReference::TWhat what)
{
    refusal_ = TRefusal::Reference;
    refWhat_ = what;
    at_ = ampHere_ ? ampAt_ : 0;
    line_ = ampHere_ ? lines_ + 1 + Lines(piece_, ampAt_) : ampLine_;
}

// Takes the next byte after '&' and returns false when it refuses. A complete reference clears
// inReference_ and returns true. The reference is checked but not replaced by its character, and
// since its state lies in members, it may run over a piece's end.
bool TXmlScan::referenceByte(unsigned char c)
{
    using R = EEntityReference::TWhat;
    // Past the limit the bytes are still checked but no longer stored. A name that long cannot be
    // one of the five, and its start is enough for the message.
    const bool kept = reference_.size() < kReferenceKept;
    if (kept)
        reference_ += static_cast<char>(c);
    auto bad = [&](R what) {
        // Taken back only if it was added above; otherwise a byte that does belong to the
        // reference would be lost.
        if (what == R::NoReference && kept)
            reference_.pop_back(); // what ended it is no part of it
        refuseReference(what);
        return false;
    };
    switch (ref_) {
    case TRef::Start:
        if (c == '#')
            ref_ = TRef::Hash;
        else if (c < 0x80 && (kClasses.c[c] & kStart))
            ref_ = TRef::Name;
        else if (c >= 0x80)
            ref_ = TRef::Name; // no name of the five: refused at its end
        else
            return bad(R::NoReference);
        break;
    case TRef::Name:
        if (c == ';') {
            // reference_ holds the '&' and the ';' too, so the whole text is compared. Entities a
            // document type might declare need no case, as such a declaration is refused in
            // TypeAfter.
            for (const char* own : {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"})
                if (reference_ == own) {
                    inReference_ = false;
                    return true;
                }
            return bad(R::Undeclared);
        }
        if (c < 0x80 && !(kClasses.c[c] & kName))
            return bad(R::NoReference);
        break;
    case TRef::Hash:
        // XML knows only the small x: "&#X41;" goes on to the digit test and is refused there.
        if (c == 'x') {
            ref_ = TRef::HexStart;
            break;
        }
        if (c < '0' || c > '9')
            return bad(R::NoReference);
        ref_ = TRef::Decimal;
        refValue_ = c - '0';
        break;
    case TRef::HexStart:
    case TRef::Decimal:
    case TRef::Hex: {
        const bool hex = ref_ != TRef::Decimal;
        // A ';' directly after "&#x" is not accepted here, since no digit has been read; it falls
        // through and fails as a digit.
        if (c == ';' && ref_ != TRef::HexStart) {
            if (!XmlChar(refValue_))
                return bad(R::NotACharacter);
            inReference_ = false;
            return true;
        }
        const int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return bad(R::NoReference);
        ref_ = hex ? TRef::Hex : TRef::Decimal;
        // For "&#x41;" the value goes 4, then 4 * 16 + 1 = 65. The cap of 0x110000, one above the
        // last code point, keeps long numbers from overflowing back into valid ones, and XmlChar
        // refuses it at the ';'.
        refValue_ = std::min<char32_t>(refValue_ * (hex ? 16 : 10) + char32_t(digit), 0x110000);
        break;
    }
    }
    return true;
}

// Called once an attribute's name is complete, with `at` the byte after it. The names of the tag
// stand one after another in attrs_ and their ends in attrEnds_: "id" and "name" give "idname"
// with ends 2 and 6.
void TXmlScan::attributeNamed(std::size_t at)
{
    constexpr std::size_t kFew = 16;
    // Tested before the name is added, so the tag may hold exactly kMaxAttributes and the next one
    // is refused.
    if (attrEnds_.size() >= ENotWellFormed::kMaxAttributes) {
        refuse(W::ManyAttributes, at);
        return;
    }
    bool repeated = false;
    // A few names are compared one by one. From sixteen on a set takes over, or a tag with a
    // thousand attributes would need about half a million comparisons.
    if (attrEnds_.size() < kFew) {
        std::size_t from = 0;
        for (const std::size_t end : attrEnds_) {
            if (std::string_view(attrs_).substr(from, end - from) == attr_) {
                repeated = true;
                break;
            }
            from = end;
        }
    } else {
        // The set is filled with the names so far the first time it is needed in a tag. Later
        // calls find it filled and just add their own name, so it has to be empty when a tag
        // begins.
        if (many_.empty()) {
            std::size_t from = 0;
            for (const std::size_t end : attrEnds_) {
                many_.insert(attrs_.substr(from, end - from));
                from = end;
            }
        }
        repeated = !many_.insert(attr_).second;
    }
    if (repeated) {
        refuse(W::RepeatedAttribute, at, attr_);
        return;
    }
    attrs_ += attr_;
    attrEnds_.push_back(attrs_.size());
}

// The name's copy in openStore_ stays behind and is overwritten by the next element at that depth.
void TXmlScan::popOpen() { open_.pop_back(); }

// Gives the element name that ends at `end`. A name wholly in the chunk is not copied: the result
// points at it. One that was cut is put together in openStore_, and the flag says that it no
// longer depends on the piece.
TXmlScan::TName TXmlScan::nameRead(const char* end)
{
    if (!nameCut_)
        return {nameAt_, static_cast<std::size_t>(end - nameAt_), false};
    cutName_.append(nameAt_, static_cast<std::size_t>(end - nameAt_));
    if (openStore_.size() <= open_.size())
        openStore_.resize(open_.size() + 1);
    // The slot is the one for the place the element is about to take in open_, so this must be
    // called before the push. Feed relies on the same pairing of open_[k] with openStore_[k].
    std::string& own = openStore_[open_.size()];
    own.assign(cutName_);
    return {own.data(), own.size(), true};
}

// A faster way through text and whole tags inside the root. It refuses nothing: whatever is cut,
// unusual or wrong is left with i at its '<', and run reads it again from there and gives the
// reason. It must therefore accept nothing that run would refuse. It needs an open element and a
// chunk that lies in the piece, as names are kept as pointers.
void TXmlScan::tagsAhead(const unsigned char* d, std::size_t& i, std::size_t n)
{
    for (;;) {
        const std::size_t k = NextStop(d, i, n, '<', '&', ']');
        // Leaves at the chunk's end, at a reference, a bracket, a bad character or a '<' whose
        // next byte is not here yet.
        if (k + 1 >= n || d[k] != '<') {
            i = k;
            return;
        }
        i = k; // where the markup not read ahead starts
        const unsigned char c = d[k + 1];
        if (c == '/') {
            const TName& top = open_.back();
            // The place where '>' must stand if the end tag names the open element exactly. The
            // bound is tested first, so the comparison stays inside the chunk. An end tag with a
            // blank before its '>' goes to run.
            const std::size_t e = k + 2 + top.size;
            if (e >= n || d[e] != '>' || std::memcmp(d + k + 2, top.p, top.size) != 0)
                return;
            popOpen();
            i = e + 1;
            // The root has ended, and what follows has other rules, so the caller must read on in
            // the new state.
            if (--depth_ == 0) {
                rootSeen_ = true;
                in_ = TIn::Misc;
                return;
            }
            continue;
        }
        // Comments, CDATA sections, instructions and names that begin outside ASCII.
        if (c >= 0x80 || !(kClasses.c[c] & kStart))
            return;
        std::size_t j = k + 2;
        while (j < n && d[j] < 0x80 && (kClasses.c[d[j]] & kName))
            ++j;
        const std::size_t nameEnd = j;
        // Holds views into the piece, good for this tag only; names_ of the slow way are not
        // touched, because a tag left half read here is started afresh by run.
        tagAttrs_.clear();
        bool blank = false;
        for (;;) {
            if (j >= n)
                return;
            const unsigned char x = d[j];
            if (x == '>')
                break;
            if (x == '/') {
                if (j + 1 < n && d[j + 1] == '>')
                    break;
                return;
            }
            if (IsBlank(static_cast<char>(x))) {
                blank = true;
                ++j;
                continue;
            }
            // Without a blank since the last value, as in a="1"b="2", run has to refuse the tag.
            if (!blank || x >= 0x80 || !(kClasses.c[x] & kStart))
                return;
            const std::size_t a = j;
            while (j < n && d[j] < 0x80 && (kClasses.c[d[j]] & kName))
                ++j;
            const std::string_view name(reinterpret_cast<const char*>(d + a), j - a);
            while (j < n && IsBlank(static_cast<char>(d[j])))
                ++j;
            if (j >= n || d[j] != '=')
                return;
            ++j;
            while (j < n && IsBlank(static_cast<char>(d[j])))
                ++j;
            if (j >= n || (d[j] != '"' && d[j] != '\''))
                return;
            const unsigned char q = d[j++];
            // Stops at the closing quote, but also at '<', '&', a control character and 0xEF. Any
            // of these before the quote makes run judge the value.
            j = NextStop(d, j, n, q, '<', '&');
            // A seventeenth attribute sends the tag to run, which has the set for it; that keeps
            // the comparisons below few.
            if (j >= n || d[j] != q || tagAttrs_.size() >= 16)
                return;
            // A repeated name is not reported here, as run finds it again and gives the line.
            for (const std::string_view other : tagAttrs_)
                if (other == name)
                    return;
            tagAttrs_.push_back(name);
            ++j;
            blank = false;
        }
        // An empty element is complete: nothing is put on the stack and the depth stays.
        if (d[j] == '/') {
            i = j + 2;
            continue;
        }
        // The name begins just after the '<' at k: with "<Stem>" at k = 10, nameEnd is 15 and the
        // size 15 - 10 - 1 = 4. The pointer is good until Feed ends, which copies the names still
        // open.
        open_.push_back({reinterpret_cast<const char*>(d + k + 1), nameEnd - k - 1, false});
        ++depth_;
        i = j + 1;
    }
}

// Ends a start tag that run has read. Its name was put on the stack when it ended, but depth_
// counts the element only here, so an empty one is popped without touching depth_.
void TXmlScan::startTagEnded(bool empty)
{
    attrs_.clear();
    attrEnds_.clear();
    // attributeNamed takes an empty set as not yet filled; names left from this tag would be held
    // against the next.
    if (!many_.empty())
        many_.clear();
    if (empty) {
        popOpen();
        // An empty root such as <a/> was the whole document.
        if (depth_ == 0) {
            rootSeen_ = true;
            in_ = TIn::Misc;
        } else {
            in_ = TIn::Text;
        }
    } else {
        ++depth_;
        in_ = TIn::Text;
    }
}

// Decides what an instruction is, once its target has ended. "xml" as the first thing in the text
// is the declaration; elsewhere it is refused, as are other spellings such as "XML" wherever they
// stand. Other targets are let through, also after the root.
void TXmlScan::instructionTarget()
{
    if (AnyCaseXml(target_)) {
        if (LowerXml(target_) && declaration_) {
            in_ = TIn::DeclName;
            word_.clear();
            // The target was ended by a blank, since run has already refused "<?xml?>", and that
            // blank separates it from the first name.
            blank_ = true;
            declStep_ = 0;
            return;
        }
        // After the root, "more after the document" tells more than a misplaced declaration: often
        // a second file was added to the first.
        if (depth_ == 0 && rootSeen_)
            refuseAtLt(W::AfterDocument);
        else if (LowerXml(target_))
            refuseAtLt(W::DeclarationNotFirst);
        else
            refuseAtLt(W::ReservedTarget, target_);
        return;
    }
    markupInRoot_ |= depth_ > 0;
}

// Checks the value just closed at `at` against the name in word_. declStep_ then tells DeclName
// which names may still follow: 1 after version, 2 after encoding, 3 after standalone.
void TXmlScan::declarationValue(std::size_t at)
{
    const std::string& v = value_;
    if (word_ == "version") {
        bool ok = v.size() >= 2 && v[0] == '1' && v[1] == '.'; // "1." as libxml2 reads it
        for (std::size_t k = 2; ok && k < v.size(); ++k)
            ok = v[k] >= '0' && v[k] <= '9';
        if (!ok)
            refuse(W::Version, at, v);
        // Versions such as "1.1" are not refused but noted, with the value's place and size
        // counted from the text's start.
        otherVersion_ = v != "1.0";
        versionAt_ = valueAt_;
        // In <?xml version="1.0"?> without a mark before it, the value starts at byte 15 and the
        // closing quote is byte 18, so the size is 3.
        versionSize_ = fed_ + base_ + at - valueAt_;
        declStep_ = 1;
    } else if (word_ == "encoding") {
        // Checks how the name is written, a letter first and then letters, digits, '.', '_' or
        // '-', not whether it is a known encoding.
        bool ok = !v.empty() && ((v[0] >= 'a' && v[0] <= 'z') || (v[0] >= 'A' && v[0] <= 'Z'));
        for (std::size_t k = 1; ok && k < v.size(); ++k) {
            const char c = v[k];
            ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '-';
        }
        if (!ok)
            refuse(W::Declaration, at);
        declStep_ = 2;
    } else {
        if (v != "yes" && v != "no")
            refuse(W::Standalone, at, v);
        declStep_ = 3;
    }
}

// PUBLIC takes two literals and SYSTEM one. After the first of two, the character limits of a
// public identifier are lifted and a blank is demanded before the next.
void TXmlScan::typeLiteralEnded()
{
    pubid_ = false;
    blank_ = false;
    if (--literals_ > 0) {
        in_ = TIn::TypeLiteralBlank;
    } else {
        // Keeps TypeAfter from accepting a second SYSTEM or PUBLIC.
        typeId_ = true;
        in_ = TIn::TypeAfter;
    }
}

// Reads one chunk. `base` is where it starts in `piece`, or npos for a character joined from two
// pieces. In each turn of the loop the state takes bytes, hands over to another state or refuses.
// A state that hands over without moving i lets the next one judge the same byte.
void TXmlScan::run(const char* chunk, std::size_t n, const char* piece, std::size_t base)
{
    const auto* d = reinterpret_cast<const unsigned char*>(chunk);
    piece_ = piece;
    base_ = base;
    std::size_t i = 0;
    // A character XML does not allow, at i.
    auto badCharacter = [&](std::size_t at) {
        std::size_t size = 0;
        refuse(W::Character, at, PointName(PointAt(d, at, n, size)));
    };
    // Remembers the '<' for refuseAtLt. In the piece only its place is noted and the line is
    // counted if needed; for a joined character the line must be saved at once.
    auto markLt = [&](std::size_t at) {
        ltHere_ = base_ != npos;
        ltAt_ = inPiece(at);
        if (!ltHere_)
            ltLine_ = lines_ + 1;
    };
    // After a comment, CDATA section or instruction.
    auto markupEnded = [&] { in_ = depth_ > 0 ? TIn::Text : TIn::Misc; };
    while (i < n && !Failed()) {
        switch (in_) {
        case TIn::Start:
            // The mark's three bytes are one character, so Feed delivers them together even if the
            // first piece was shorter.
            if (markAllowed_ && n - i >= 3 && d[i] == 0xEF && d[i + 1] == 0xBB && d[i + 2] == 0xBF)
                i += 3;
            in_ = TIn::Misc;
            // Stays set until the first byte is judged. One blank before "<?xml" clears it, and
            // then the declaration no longer stands first.
            atStart_ = true;
            break;
        case TIn::Misc: {
            if (IsBlank(static_cast<char>(d[i]))) {
                atStart_ = false;
                while (i < n && IsBlank(static_cast<char>(d[i])))
                    ++i;
                break;
            }
            const unsigned char c = d[i];
            if (c == '<') {
                // atStart_ is left as it is for Lt, which needs to know whether this '<' was the
                // first byte.
                markLt(i);
                in_ = TIn::Lt;
                ++i;
                break;
            }
            atStart_ = false;
            if (rootSeen_) {
                refuse(W::AfterDocument, i);
                break;
            }
            if (Control(c) || (c == 0xEF && NonCharacter(d, i, n))) {
                badCharacter(i);
                break;
            }
            // Stray text is not refused at once. If markup follows, Lt refuses with this line; if
            // none does, endOfText can say that no XML was found at all.
            if (textLine_ == 0)
                textLine_ = lines_ + 1 + (base_ == npos ? 0 : Lines(piece_, base_ + i));
            ++i;
            break;
        }
        case TIn::Lt: {
            const unsigned char c = d[i];
            const bool atStart = atStart_;
            atStart_ = false;
            if (depth_ == 0 && !rootSeen_ && textLine_ != 0) {
                refuseAtLt(W::BeforeRoot);
                // The place stays that of the '<', but the line is where the text began, which may
                // be much earlier.
                line_ = textLine_;
                break;
            }
            if (c == '?') {
                in_ = TIn::Target;
                target_.clear();
                declaration_ = atStart;
                ++i;
                break;
            }
            if (c == '!') {
                in_ = TIn::Bang;
                word_.clear();
                ++i;
                break;
            }
            if (c == '/') {
                // Outside the root there is no open element to compare with, and EndName would
                // read the top of an empty stack.
                if (depth_ == 0) {
                    refuseAtLt(rootSeen_ ? W::AfterDocument : W::BeforeRoot);
                    break;
                }
                in_ = TIn::EndName;
                matched_ = 0;
                mismatch_ = false;
                ++i;
                break;
            }
            if (depth_ == 0 && rootSeen_) {
                refuseAtLt(W::AfterDocument);
                break;
            }
            const std::size_t size = NameCharAt(d, i, n, true);
            if (size == 0) {
                if (Control(c))
                    badCharacter(i);
                else
                    refuse(W::NoElementName, i);
                break;
            }
            pastProlog_ = true;
            // Points into the chunk, so it may not outlive this run; a name cut by the chunk's end
            // is copied after the loop.
            nameAt_ = chunk + i;
            nameCut_ = false;
            i += size;
            in_ = TIn::ElementName;
            break;
        }
        case TIn::ElementName:
        case TIn::AttrName: {
            const std::size_t from = i;
            if (in_ == TIn::ElementName && nameAt_ == nullptr)
                nameAt_ = chunk + i; // the rest of a name cut before
            for (;;) {
                while (i < n && d[i] < 0x80 && (kClasses.c[d[i]] & kName))
                    ++i;
                if (i < n && d[i] >= 0x80) {
                    if (const std::size_t size = NameCharAt(d, i, n, false)) {
                        i += size;
                        continue;
                    }
                }
                break;
            }
            const bool element = in_ == TIn::ElementName;
            // Attribute names are copied as they are read, so a cut between pieces needs no care,
            // unlike element names.
            if (!element)
                attr_.append(chunk + from, i - from);
            if (i == n)
                break; // a name cut by the chunk's end is kept below
            const unsigned char c = d[i];
            if (element) {
                const TName name = nameRead(chunk + i);
                // Put on the stack by the byte that ends the name, before the tag's own end is
                // known. Between, Slash and startTagEnded count on it being there.
                if (IsBlank(static_cast<char>(c)) || c == '>' || c == '/')
                    open_.push_back(name);
                if (IsBlank(static_cast<char>(c))) {
                    blank_ = true;
                    in_ = TIn::Between;
                } else if (c == '>') {
                    startTagEnded(false);
                } else if (c == '/') {
                    in_ = TIn::Slash;
                } else if (Control(c)) {
                    badCharacter(i);
                } else if (c >= 0x80) {
                    std::size_t size = 0;
                    PointAt(d, i, n, size);
                    // Shows the name as far as it was read together with the character that broke
                    // it.
                    refuse(W::BadName, i, std::string(name.p, name.size) + std::string(chunk + i, size));
                } else {
                    refuse(W::BadStartTag, i);
                }
            } else {
                if (IsBlank(static_cast<char>(c))) {
                    // May refuse a repeated name or one too many; the loop then ends before the
                    // new state is used.
                    attributeNamed(i);
                    in_ = TIn::BeforeEq;
                } else if (c == '=') {
                    attributeNamed(i);
                    in_ = TIn::BeforeValue;
                } else if (Control(c)) {
                    badCharacter(i);
                } else {
                    refuse(W::BadAttribute, i);
                }
            }
            ++i;
            break;
        }
        case TIn::Between: {
            const unsigned char c = d[i];
            if (IsBlank(static_cast<char>(c))) {
                blank_ = true;
                ++i;
            } else if (c == '>') {
                startTagEnded(false);
                ++i;
            } else if (c == '/') {
                in_ = TIn::Slash;
                ++i;
            } else if (const std::size_t size = NameCharAt(d, i, n, true); size > 0 && blank_) {
                attr_.assign(chunk + i, size);
                i += size;
                in_ = TIn::AttrName;
            } else if (Control(c)) {
                badCharacter(i);
            } else {
                refuse(W::BadAttribute, i);
            }
            break;
        }
        case TIn::Slash:
            if (d[i] == '>') {
                startTagEnded(true);
                ++i;
            } else {
                refuse(W::BadStartTag, i);
            }
            break;
        case TIn::BeforeEq:
        case TIn::BeforeValue: {
            const unsigned char c = d[i];
            if (IsBlank(static_cast<char>(c))) {
                ++i;
            } else if (in_ == TIn::BeforeEq && c == '=') {
                in_ = TIn::BeforeValue;
                ++i;
            } else if (in_ == TIn::BeforeValue && (c == '"' || c == '\'')) {
                quote_ = static_cast<char>(c);
                in_ = TIn::Value;
                ++i;
            } else if (Control(c)) {
                badCharacter(i);
            } else {
                refuse(W::BadAttribute, i);
            }
            break;
        }
        case TIn::Text:
        case TIn::Value: {
            if (inReference_) {
                // Stops on the refused byte, or behind the ';' of a complete reference, where the
                // text or value goes on.
                while (i < n && inReference_ && referenceByte(d[i]))
                    ++i;
                break;
            }
            const bool text = in_ == TIn::Text;
            // Not while brackets are counted, since tagsAhead would pass a '>' that completes
            // "]]>". Not for a joined character either, because names kept as pointers must lie in
            // the piece.
            if (text && brackets_ == 0 && base_ != npos) {
                tagsAhead(d, i, n);
                if (i == n || in_ != TIn::Text)
                    break;
            }
            // "]]>" may not stand in text, and its bytes may come in different pieces. brackets_
            // is 1 after one ']' and 2 after two or more, so "]]]>" is found as well. Another byte
            // sets it to 0 and is then read as usual.
            if (text && brackets_ > 0) {
                const unsigned char c = d[i];
                if (c == ']') {
                    brackets_ = 2;
                    ++i;
                    break;
                }
                if (c == '>' && brackets_ >= 2) {
                    refuse(W::CdataEndInText, i);
                    break;
                }
                brackets_ = 0;
            }
            i = text ? NextStop(d, i, n, '<', '&', ']')
                     : NextStop(d, i, n, static_cast<unsigned char>(quote_), '<', '&');
            if (i == n)
                break;
            const unsigned char c = d[i];
            if (c == '&') {
                ampHere_ = base_ != npos;
                ampAt_ = inPiece(i);
                // From here on referenceByte has the bytes. reference_ starts with the '&' so that
                // the message can show it whole.
                inReference_ = true;
                ref_ = TRef::Start;
                refValue_ = 0;
                reference_.assign(1, '&');
                ++i;
            } else if (c == '<') {
                if (!text) {
                    refuse(W::LessThanInValue, i);
                    break;
                }
                markLt(i);
                in_ = TIn::Lt;
                ++i;
            } else if (text && c == ']') {
                brackets_ = 1;
                ++i;
            } else if (!text && c == static_cast<unsigned char>(quote_)) {
                // Demands a blank before the next attribute.
                blank_ = false;
                in_ = TIn::Between;
                ++i;
            } else if (c == 0xEF) {
                if (NonCharacter(d, i, n))
                    badCharacter(i);
                // One byte is enough for an allowed character: its other bytes are from 0x80 to
                // 0xBF and do not stop NextStop.
                ++i;
            } else {
                badCharacter(i);
            }
            break;
        }
        // The end tag's name is not stored but compared byte by byte with the open element's.
        // matched_ counts the bytes that fit, so the comparison can go on in the next piece.
        case TIn::EndName: {
            const TName& top = open_.back();
            const std::size_t size = top.size;
            const std::size_t from = i;
            while (i < n) {
                const unsigned char c = d[i];
                // Bytes from 0x80 need no check of their own: they must equal those of the start
                // tag, whose name was checked when it was read.
                if (c < 0x80 && !(kClasses.c[c] & kName))
                    break;
                if (matched_ < size && static_cast<unsigned char>(top.p[matched_]) == c)
                    ++matched_;
                else
                    mismatch_ = true;
                ++i;
            }
            if (i == n)
                break;
            // No name at all, as in "</>". The other two tests make sure that it did not begin in
            // an earlier piece.
            if (i == from && matched_ == 0 && !mismatch_) {
                refuse(Control(d[i]) ? W::Character : W::BadEndTag, i,
                       Control(d[i]) ? PointName(d[i]) : std::string());
                break;
            }
            // For the open element Stem, "</Ste>" matches 3 of 4 bytes, while "</Stems>" matches 4
            // and then sets mismatch_ with its s. Both tests are needed.
            if (mismatch_ || matched_ != size) {
                refuse(W::EndTagMismatch, i);
                break;
            }
            in_ = TIn::EndTail;
            break;
        }
        case TIn::EndTail: {
            const unsigned char c = d[i];
            if (IsBlank(static_cast<char>(c))) {
                ++i;
            } else if (c == '>') {
                popOpen();
                // Stack and depth go down together; tagsAhead does the same for the end tags it
                // takes.
                --depth_;
                if (depth_ == 0) {
                    rootSeen_ = true;
                    in_ = TIn::Misc;
                } else {
                    in_ = TIn::Text;
                }
                ++i;
            } else if (Control(c)) {
                badCharacter(i);
            } else {
                refuse(W::BadEndTag, i);
            }
            break;
        }
        case TIn::Bang: {
            word_ += static_cast<char>(d[i]);
            // Collects bytes until they spell one of the three openings. As soon as they begin
            // none of them, as with the E of "<!ELEMENT", the markup is refused.
            if (word_ == "--") {
                in_ = TIn::Comment;
                run_ = 0;
                markupInRoot_ |= depth_ > 0;
            } else if (word_ == "[CDATA[") {
                if (depth_ == 0) {
                    refuseAtLt(rootSeen_ ? W::AfterDocument : W::BeforeRoot);
                    break;
                }
                in_ = TIn::Cdata;
                run_ = 0;
                markupInRoot_ = true;
            } else if (word_ == "DOCTYPE") {
                if (depth_ == 0 && rootSeen_) {
                    refuseAtLt(W::AfterDocument);
                    break;
                }
                // At most one document type, and not inside an element.
                if (depth_ > 0 || typeSeen_) {
                    refuseAtLt(W::DocumentTypePlace);
                    break;
                }
                typeSeen_ = true;
                typeName_.clear();
                typeId_ = false;
                // "<!DOCTYPE" needs a blank before the name, and TypeBlank waits for it.
                blank_ = false;
                in_ = TIn::TypeBlank;
            } else if (!std::string_view("--").starts_with(word_) && !std::string_view("[CDATA[").starts_with(word_) &&
                       !std::string_view("DOCTYPE").starts_with(word_)) {
                if (depth_ == 0 && rootSeen_)
                    refuseAtLt(W::AfterDocument);
                else if (Control(d[i]))
                    badCharacter(i);
                else
                    refuse(W::NoElementName, i);
                break;
            }
            ++i;
            break;
        }
        case TIn::Comment:
        case TIn::Cdata:
        case TIn::Instruction: {
            // To "-->", "]]>" or "?>"; "--" ends a comment.
            const unsigned char close = in_ == TIn::Comment ? '-' : in_ == TIn::Cdata ? ']' : '?';
            if (run_ > 0) {
                const unsigned char c = d[i];
                // run_ counts the closing bytes just before, held over piece ends. An instruction
                // needs one '?' before '>', the other two need two bytes.
                const unsigned char needed = in_ == TIn::Instruction ? 1 : 2;
                if (c == '>' && run_ >= needed) {
                    markupEnded();
                    ++i;
                    break;
                }
                // After "--" a comment can only end, so "--->" is refused too.
                if (in_ == TIn::Comment && run_ >= 2) {
                    refuse(W::DoubleHyphen, i);
                    break;
                }
                if (c == close) {
                    // More than two count as two, so that "]]]>" still ends a CDATA section and a
                    // long row of brackets cannot overflow the counter.
                    run_ = static_cast<unsigned char>(std::min(run_ + 1, 2));
                    ++i;
                    break;
                }
                run_ = 0;
            }
            i = NextStop(d, i, n, close, close, close);
            if (i == n)
                break;
            if (d[i] == close) {
                run_ = 1;
            } else if (d[i] == 0xEF) {
                if (NonCharacter(d, i, n)) {
                    badCharacter(i);
                    break;
                }
            } else {
                badCharacter(i);
                break;
            }
            ++i;
            break;
        }
        case TIn::Target: {
            const unsigned char c = d[i];
            const std::size_t size = NameCharAt(d, i, n, target_.empty());
            if (size > 0) {
                // Later bytes are checked as name characters but not kept. A target that long is
                // not "xml", and the message shows just its beginning.
                if (target_.size() < kKept)
                    target_.append(chunk + i, size);
                i += size;
                break;
            }
            if (target_.empty() || (!IsBlank(static_cast<char>(c)) && c != '?')) {
                if (Control(c)) {
                    badCharacter(i);
                } else {
                    std::size_t cs = 0;
                    PointAt(d, i, n, cs);
                    refuse(W::BadName, i, target_ + std::string(chunk + i, cs));
                }
                break;
            }
            if (c == '?' && LowerXml(target_) && declaration_) {
                refuse(W::Declaration, i); // no version
                break;
            }
            instructionTarget();
            if (Failed())
                break;
            // instructionTarget has already chosen the state for the declaration, which must not
            // be overwritten here.
            if (in_ != TIn::DeclName)
                in_ = c == '?' ? TIn::TargetEnd : TIn::Instruction;
            // The '?' of "<?a?>" leads to TargetEnd and is not counted, so the count starts from 0
            // for an instruction with content.
            run_ = 0;
            ++i;
            break;
        }
        case TIn::TargetEnd:
            if (d[i] == '>') {
                markupEnded();
                ++i;
            } else {
                refuse(W::BadInstruction, i);
            }
            break;
        case TIn::DeclName: {
            const unsigned char c = d[i];
            if (word_.empty()) {
                if (IsBlank(static_cast<char>(c))) {
                    blank_ = true;
                    while (i < n && IsBlank(static_cast<char>(d[i])))
                        ++i;
                } else if (c == '?' && declStep_ > 0) {
                    in_ = TIn::DeclEnd;
                    ++i;
                } else if (blank_ && c >= 'a' && c <= 'z') {
                    word_ += static_cast<char>(c);
                    ++i;
                } else if (Control(c)) {
                    badCharacter(i);
                } else {
                    refuse(W::Declaration, i);
                }
                break;
            }
            // The longest name allowed, standalone, has 10 letters; a longer word stops growing at
            // 12 and fails the test below.
            if (c >= 'a' && c <= 'z' && word_.size() < 12) {
                word_ += static_cast<char>(c);
                ++i;
                break;
            }
            // The order is fixed: version first, then encoding if given, then standalone if given.
            // declStep_ rises with each, which also keeps a name from coming twice.
            const bool named = (word_ == "version" && declStep_ == 0) ||
                               (word_ == "encoding" && declStep_ == 1) ||
                               (word_ == "standalone" && (declStep_ == 1 || declStep_ == 2));
            if (!named || (!IsBlank(static_cast<char>(c)) && c != '=')) {
                refuse(W::Declaration, i);
                break;
            }
            in_ = c == '=' ? TIn::DeclQuote : TIn::DeclEq;
            ++i;
            break;
        }
        case TIn::DeclEq:
        case TIn::DeclQuote: {
            const unsigned char c = d[i];
            if (IsBlank(static_cast<char>(c))) {
                ++i;
            } else if (in_ == TIn::DeclEq && c == '=') {
                in_ = TIn::DeclQuote;
                ++i;
            } else if (in_ == TIn::DeclQuote && (c == '"' || c == '\'')) {
                quote_ = static_cast<char>(c);
                value_.clear();
                // Counted from the start of the whole text: the bytes of earlier pieces, the
                // chunk's place and the byte after the quote.
                valueAt_ = fed_ + base_ + i + 1;
                in_ = TIn::DeclValue;
                ++i;
            } else {
                refuse(W::Declaration, i);
            }
            break;
        }
        case TIn::DeclValue: {
            const unsigned char c = d[i];
            if (c == static_cast<unsigned char>(quote_)) {
                declarationValue(i);
                // A blank must part this value from the next name.
                blank_ = false;
                in_ = TIn::DeclAfter;
            } else if (Control(c) || (c == 0xEF && NonCharacter(d, i, n))) {
                badCharacter(i);
                break;
            } else if (c == '<' || c == '&') {
                refuse(W::Declaration, i);
                break;
            } else if (value_.size() < kKept) {
                value_ += static_cast<char>(c);
            }
            ++i;
            break;
        }
        case TIn::DeclAfter: {
            const unsigned char c = d[i];
            if (IsBlank(static_cast<char>(c))) {
                blank_ = true;
                // DeclName takes an empty word to mean that the next name has not begun.
                word_.clear();
                in_ = TIn::DeclName;
                ++i;
            } else if (c == '?') {
                in_ = TIn::DeclEnd;
                ++i;
            } else {
                refuse(W::Declaration, i);
            }
            break;
        }
        case TIn::DeclEnd:
            if (d[i] == '>') {
                declaration_ = false;
                in_ = TIn::Misc;
                ++i;
            } else {
                refuse(W::Declaration, i);
            }
            break;
        case TIn::TypeBlank:
        case TIn::TypeName: {
            const unsigned char c = d[i];
            const bool naming = in_ == TIn::TypeName;
            // The first character must be one that may begin a name and must follow a blank; later
            // ones need neither.
            if (const std::size_t size = NameCharAt(d, i, n, !naming); size > 0 && (naming || blank_)) {
                if (typeName_.size() < kKept)
                    typeName_.append(chunk + i, size);
                in_ = TIn::TypeName;
                i += size;
            } else if (IsBlank(static_cast<char>(c))) {
                blank_ = true;
                if (naming)
                    in_ = TIn::TypeAfter;
                ++i;
            } else if (naming && (c == '>' || c == '[')) {
                in_ = TIn::TypeAfter; // read again there
            } else if (Control(c)) {
                badCharacter(i);
            } else {
                refuse(W::BadDocumentType, i);
            }
            break;
        }
        case TIn::TypeAfter: {
            const unsigned char c = d[i];
            if (IsBlank(static_cast<char>(c))) {
                blank_ = true;
                ++i;
            } else if (c == '>') {
                in_ = TIn::Misc;
                ++i;
            } else if (c == '[') {
                // Declarations of its own (or room for them): the message
                // names the type.
                refusal_ = TRefusal::DocumentType;
                at_ = inPiece(i);
                line_ = lines_ + 1 + (base_ == npos ? 0 : Lines(piece_, base_ + i));
            } else if (!typeId_ && blank_ && (c == 'S' || c == 'P')) {
                word_.assign(1, static_cast<char>(c));
                in_ = TIn::TypeKeyword;
                ++i;
            } else if (Control(c)) {
                badCharacter(i);
            } else {
                refuse(W::BadDocumentType, i);
            }
            break;
        }
        case TIn::TypeKeyword: {
            word_ += static_cast<char>(d[i]);
            if (word_ == "SYSTEM" || word_ == "PUBLIC") {
                // SYSTEM is followed by a system identifier, PUBLIC by a public one and then a
                // system one.
                literals_ = word_ == "SYSTEM" ? 1 : 2;
                pubid_ = word_ == "PUBLIC";
                blank_ = false;
                in_ = TIn::TypeLiteralBlank;
            } else if (!std::string_view("SYSTEM").starts_with(word_) &&
                       !std::string_view("PUBLIC").starts_with(word_)) {
                refuse(W::BadDocumentType, i);
                break;
            }
            ++i;
            break;
        }
        case TIn::TypeLiteralBlank: {
            const unsigned char c = d[i];
            if (IsBlank(static_cast<char>(c))) {
                blank_ = true;
                ++i;
            } else if (blank_ && (c == '"' || c == '\'')) {
                quote_ = static_cast<char>(c);
                in_ = TIn::TypeLiteral;
                ++i;
            } else {
                refuse(W::BadDocumentType, i);
            }
            break;
        }
        case TIn::TypeLiteral: {
            const unsigned char c = d[i];
            if (c == static_cast<unsigned char>(quote_)) {
                typeLiteralEnded();
            } else if (Control(c) || (c == 0xEF && NonCharacter(d, i, n))) {
                badCharacter(i);
                break;
            } else if (pubid_ && !PubidChar(c, quote_)) {
                refuse(W::BadDocumentType, i);
                break;
            }
            ++i;
            break;
        }
        }
    }
    // nameAt_ is null when a name cut before got no byte in this chunk; then there is nothing to
    // add.
    if (in_ == TIn::ElementName && nameAt_ != nullptr && !Failed()) {
        // A name cut by the chunk's end: kept until it ends.
        if (!nameCut_)
            cutName_.clear();
        cutName_.append(nameAt_, static_cast<std::size_t>(chunk + n - nameAt_));
        nameCut_ = true;
        // Tells ElementName to take the start of the next chunk as the rest of the name.
        nameAt_ = nullptr;
    }
}

// Looks at the state in which the last piece left the scan. Complete is a text whose root has
// ended and that stands between markup. Without a root it is no XML, and stopped inside an element
// or markup it is cut short.
void TXmlScan::endOfText(std::string_view piece)
{
    base_ = npos;
    // Tested before the state, because a reference cut off is reported at its '&' and with its own
    // text.
    if (inReference_) {
        // A reference cut by the text's end.
        refuseReference(EEntityReference::TWhat::NoReference);
        return;
    }
    W what = W::AfterDocument;
    if (in_ == TIn::Misc || in_ == TIn::Start) {
        if (rootSeen_)
            return;
        what = W::NoRoot;
    } else {
        what = W::CutShort;
    }
    // The line of the text's last character, as a parser stopping there
    // counts it.
    std::size_t line = lines_ + 1 + Lines(piece.data(), piece.size());
    // A newline at the very end would give the line after the last one: "<a>" and a newline makes
    // 1 + 1 = 2, and one is taken off. If the last piece is empty, the byte before it was in an
    // earlier piece, hence endsInNewline_.
    if (piece.empty() ? endsInNewline_ : piece.back() == '\n')
        --line;
    refusal_ = TRefusal::Form;
    what_ = what;
    name_.clear();
    at_ = piece.size();
    line_ = std::max<std::size_t>(line, 1);
}

// Pieces must come in order, the last one marked, and may be empty. A refusal is final: later
// calls return false and keep the first reason. A piece need only live during its call, as what is
// still needed is copied before the return.
bool TXmlScan::Feed(std::string_view piece, bool last)
{
    if (Failed())
        return false;
    std::size_t from = 0;
    if (!carry_.empty()) {
        // The character cut by the last piece's end, completed.
        const auto lead = static_cast<unsigned char>(carry_[0]);
        // carry_ begins with a lead byte of at least 0xC0, so two bytes is the least a character
        // can want.
        const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        from = std::min(want - carry_.size(), piece.size());
        carry_.append(piece.substr(0, from));
        // Such a short piece went into carry_ whole, and the character still waits. Only at the
        // text's end is it read as it is.
        if (carry_.size() < want && !last) {
            fed_ += piece.size();
            return true;
        }
        std::string c;
        c.swap(carry_);
        // With npos, places and lines are counted from the pieces before. An element name that
        // begins in this short chunk is copied when the chunk ends, so nothing keeps pointing into
        // `c`.
        run(c.data(), c.size(), piece.data(), npos);
        if (Failed())
            return false;
    }
    std::size_t end = piece.size();
    if (!last) {
        // A character cut by this piece's end waits for its rest.
        for (std::size_t back = 1; back <= 3 && back <= end - from; ++back) {
            const auto c = static_cast<unsigned char>(piece[end - back]);
            if ((c & 0xC0) == 0x80)
                continue;
            const std::size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (want > back) {
                carry_.assign(piece.substr(end - back));
                end -= back;
            }
            break;
        }
    }
    // Starts behind the bytes that went to the joined character and tells run so, which keeps the
    // places those of the piece.
    run(piece.data() + from, end - from, piece.data(), from);
    if (Failed())
        return false;
    if (last) {
        endOfText(piece);
        return !Failed();
    }
    // The lines of the piece, counted once: the markup or reference read
    // on keeps the line where it began.
    std::size_t at = 0;
    auto upTo = [&](std::size_t to, std::size_t& line) {
        // Counts on from where the last call stopped, so the places must be given in rising order;
        // hence the two orders below.
        lines_ += Lines(piece.data() + at, to - at);
        at = to;
        line = lines_ + 1;
    };
    if (ltHere_ && ampHere_ && ampAt_ < ltAt_) {
        upTo(ampAt_, ampLine_);
        upTo(ltAt_, ltLine_);
    } else {
        if (ltHere_)
            upTo(ltAt_, ltLine_);
        if (ampHere_)
            upTo(ampAt_, ampLine_);
    }
    lines_ += Lines(piece.data() + at, piece.size() - at);
    // From now on their places are in a piece that is gone, and refusals must use the saved lines.
    ltHere_ = ampHere_ = false;
    // The open elements' names outlive the piece.
    if (openStore_.size() < open_.size() + 1)
        openStore_.resize(open_.size() + 1);
    for (std::size_t k = 0; k < open_.size(); ++k)
        if (!open_[k].own) {
            openStore_[k].assign(open_[k].p, open_[k].size);
            open_[k] = {openStore_[k].data(), open_[k].size, true};
        }

    // An empty piece changes nothing about how the text so far ends.
    if (!piece.empty())
        endsInNewline_ = piece.back() == '\n';
    fed_ += piece.size();
    return true;
}

// The same words the exceptions carry, but in either language; an empty string when nothing was
// refused.
std::string TXmlScan::Message(bool swedish) const
{
    switch (refusal_) {
    case TRefusal::Form: return NotWellFormedMessage(what_, line_, name_, swedish);
    case TRefusal::Reference: return EntityReferenceMessage(refWhat_, reference_, line_, swedish);
    case TRefusal::DocumentType: return DocumentTypeMessage(typeName_, line_, swedish);
    default: return std::string();
    }
}

// Turns the stored refusal into the exception for its kind, with the line counted in the whole
// text. Does nothing when the text was not refused, so it may be called after each piece.
void TXmlScan::ThrowIfRefused() const
{
    switch (refusal_) {
    case TRefusal::Form: throw ENotWellFormed(what_, line_, name_);
    case TRefusal::Reference: throw EEntityReference(refWhat_, reference_, line_);
    case TRefusal::DocumentType: throw EDocumentType(typeName_, line_);
    default: break;
    }
}

} // namespace stemlyx
