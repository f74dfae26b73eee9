#pragma once
// The document behind the views: the DOM, loading and saving, and the item
// lists of parents kept in step with every change made through the views.
#include "common/Errors.h"
#include "common/FileStamp.h"
#include "hprmodel/XmlNode.h"

#include <QString>

#include <pugixml.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace stemlyx::xml {

// How a list selects its items among a parent's children.
enum class ItemRule {
    All,     // every child node
    Typed,   // elements of the tag in the parent's namespace
    Simple,  // elements of the tag (untyped items)
};

// What the schemas do differently with lists.
struct SchemaRules {
    // Insert at index -1 appends (schema 2.1 and 3.5); else it is an index
    // error (schema 4.0).
    bool insertMinusOneAppends = true;
};

// Raised for text that is not well-formed XML. what() is the parser's full
// message; the fields let a caller word its own message without quoting
// the file: the line (from 1) where the parser stopped, the parser's
// status, and whether it stopped at the end of the text (a cut-off file).
class EParseError : public ERunError {
public:
    EParseError(const std::string& message, int line, pugi::xml_parse_status status, bool atEnd)
        : ERunError(Kind::Parse, message), line_(line), status_(status), atEnd_(atEnd) {}
    int line() const noexcept { return line_; }
    pugi::xml_parse_status status() const noexcept { return status_; }
    bool atEnd() const noexcept { return atEnd_; }

private:
    int line_;
    pugi::xml_parse_status status_;
    bool atEnd_;
};

// A file that memory cannot hold to read it: its size (the message names
// its path).
class ETooLarge : public ERunError {
public:
    ETooLarge(const std::string& path, long long size)
        : ERunError(Kind::Parse, "Out of memory reading " + path + " (" + std::to_string(size) + " bytes)\nLine: 0\n"),
          size_(size) {}
    long long size() const noexcept { return size_; }

private:
    long long size_;
};

// Drops from XML text the blank runs between markup and the next '<' (the
// blanks a parser that keeps no blank-only text skips), in place; the new
// size. Other text keeps its blanks. Text in UTF-16 or UTF-32 is left as it
// is, and so is everything from a document type declaration or markup
// without its end on.
std::size_t SqueezeBlanks(char* text, std::size_t size);

class Document : public std::enable_shared_from_this<Document> {
public:
    // Parses the file. A missing file or malformed XML raises ERunError
    // (kind Parse) with the reason, "Line: n" and the start of the line;
    // for malformed XML it is an EParseError.
    // No DTD or external entity is processed.
    // Raises ETooLarge when memory cannot hold the file to read it.
    static DocPtr LoadFromFile(const QString& path);
    static DocPtr LoadFromString(std::string_view xml);
    static DocPtr Create();

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    pugi::xml_document& Dom() { return doc_; }
    // The root element; a null view when the document has none.
    IXMLNode DocumentElement();
    // Writes the whole document in UTF-8; an existing file is replaced only
    // when the new one was written completely.
    void SaveToFile(const QString& path) const;
    std::string SaveToString() const;
    // Sets the encoding of the XML declaration, adding one when absent.
    void SetEncoding(const QString& encoding);

    // Bytes of the text that were not UTF-8 in a text that says it is (or
    // says nothing): each read as Windows-1252. 0 for text read as it is.
    std::size_t Windows1252Bytes() const { return windows1252Bytes_; }

    // The file the document was loaded from; empty for other documents.
    const QString& FilePath() const { return filePath_; }
    // What that file was when it was read (size, time, hash of its bytes);
    // no stamp for other documents.
    const TFileStamp& SourceStamp() const { return sourceStamp_; }

    const SchemaRules& Rules() const { return rules_; }
    // Set by the loader of the schema that binds the document.
    void SetRules(const SchemaRules& rules) { rules_ = rules; }

    // Item list of parent, built on first use.
    const std::vector<pugi::xml_node>& Items(pugi::xml_node parent, const char* tag, ItemRule rule);

    // Structure changes: every insertion or removal of a child goes through
    // these so that the item lists stay right.
    pugi::xml_node InsertChild(pugi::xml_node parent, pugi::xml_node_type type, std::string_view name,
                               pugi::xml_node before);
    pugi::xml_node InsertCopy(pugi::xml_node parent, pugi::xml_node source, pugi::xml_node before);
    void RemoveChild(pugi::xml_node parent, pugi::xml_node child);
    // Removes several children of parent at once.
    void RemoveItems(pugi::xml_node parent, const std::vector<pugi::xml_node>& children);

    // Whether child belongs to a list of that tag and rule under parent.
    static bool IsItem(pugi::xml_node parent, pugi::xml_node child, const char* tag, ItemRule rule);

private:
    static DocPtr LoadWhole(const QString& path);
    Document() = default;
    struct ListCache {
        std::string tag;
        ItemRule rule;
        std::vector<pugi::xml_node> items;
    };
    void inserted(pugi::xml_node parent, pugi::xml_node child);
    // The children of a parent that has item lists, with the hashes of
    // their local names; dropped at any change of the parent's children.
    struct ChildEntry {
        pugi::xml_node node;
        std::size_t hash;
    };
    static constexpr std::size_t kNoElement = 0;
    static std::size_t localHash(std::string_view qname);
    std::unordered_map<pugi::xml_node_struct*, std::vector<ChildEntry>> children_;
    pugi::xml_node graveyard();

    // The file's text when the document was parsed in it; outlives doc_.
    using TextBuffer = std::unique_ptr<char, void (*)(void*)>;
    TextBuffer text_{nullptr, &std::free};
    pugi::xml_document doc_;
    std::unordered_map<pugi::xml_node_struct*, std::vector<ListCache>> caches_;
    SchemaRules rules_;
    QString filePath_;
    TFileStamp sourceStamp_;
    std::size_t windows1252Bytes_ = 0;
    // Holder of removed nodes, after the root; never saved or listed.
    pugi::xml_node graveyard_;
};

// Namespace rules of the views.
namespace ns {
std::string_view PrefixOf(std::string_view qname);
std::string_view LocalOf(std::string_view qname);
// Namespace URI of an element: from its prefix (or the default namespace)
// in scope; an element without one takes its nearest ancestor's.
std::string UriOf(pugi::xml_node element);
bool EqualUri(std::string_view a, std::string_view b); // ASCII case ignored
bool SameNamespace(pugi::xml_node a, pugi::xml_node b);
// Qualified or local name equals name, and the element is in parent's
// namespace.
bool Matches(pugi::xml_node element, std::string_view name, pugi::xml_node parent);
} // namespace ns

} // namespace stemlyx::xml

namespace stemlyx::xml {

// Loads a file and binds its root element: the root must have the local name
// rootTag (in whatever namespace it declares; its children then bind within
// that namespace), else "Interface not supported".
IXMLNode LoadRootElement(const QString& fileName, std::string_view rootTag);
IXMLNode BindRootElement(const DocPtr& doc, std::string_view rootTag);

} // namespace stemlyx::xml
