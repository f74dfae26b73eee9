#include "widgets/StringTable.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>

namespace stemlyx {

// Cell encoding (64 bits):
//   0                      the empty text
//   bit 0 = 1              inline Latin-1: bits 1-3 the length (1..7),
//                          bytes 1..7 the characters
//   bit 0 = 0, not 0       heap text: bit 1 set for UTF-16, bits 2-31 the
//                          length in characters, bits 32-63 the byte offset
namespace {

constexpr std::uint64_t kInline = 1;
constexpr std::uint64_t kUtf16 = 2;
constexpr std::size_t kMaxInline = 7;
constexpr std::size_t kMaxLength = (std::size_t{1} << 30) - 1;
constexpr std::size_t kMaxHeap = std::numeric_limits<std::uint32_t>::max();

bool isInline(std::uint64_t c) noexcept { return (c & kInline) != 0; }
bool isUtf16(std::uint64_t c) noexcept { return (c & kUtf16) != 0; }
std::size_t heapLength(std::uint64_t c) noexcept { return static_cast<std::size_t>((c >> 2) & 0x3FFFFFFFu); }
std::size_t heapOffset(std::uint64_t c) noexcept { return static_cast<std::size_t>(c >> 32); }
std::size_t heapBytes(std::uint64_t c) noexcept { return heapLength(c) * (isUtf16(c) ? 2 : 1); }

} // namespace

TStringTable::TStringTable(int colCount, int rowCount)
{
    setColCount(colCount);
    setRowCount(rowCount);
}

void TStringTable::setColCount(int count)
{
    colCount_ = std::max(0, count);
}

void TStringTable::setRowCount(int count)
{
    rowCount_ = std::max(0, count);
}

int TStringTable::length(Cell c) noexcept
{
    if (c == 0)
        return 0;
    if (isInline(c))
        return static_cast<int>((c >> 1) & 7u);
    return static_cast<int>(heapLength(c));
}

QString TStringTable::decode(const Column& col, Cell c)
{
    if (c == 0)
        return QString();
    if (isInline(c)) {
        const int len = static_cast<int>((c >> 1) & 7u);
        char buf[kMaxInline];
        for (int i = 0; i < len; ++i)
            buf[i] = static_cast<char>((c >> (8 * (i + 1))) & 0xFF);
        return QString::fromLatin1(buf, len);
    }
    const std::size_t len = heapLength(c);
    const char* p = col.heap.data() + heapOffset(c);
    if (!isUtf16(c))
        return QString::fromLatin1(p, static_cast<qsizetype>(len));
    QString s(static_cast<qsizetype>(len), Qt::Uninitialized);
    std::memcpy(s.data(), p, len * 2);
    return s;
}

QString TStringTable::cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= static_cast<int>(cols_.size()))
        return QString();
    const Column& c = *cols_[static_cast<std::size_t>(col)];
    if (row >= static_cast<int>(c.cells.size()))
        return QString();
    return decode(c, c.cells[static_cast<std::size_t>(row)]);
}

bool TStringTable::isEmpty(int col, int row) const noexcept
{
    return cellLength(col, row) == 0;
}

int TStringTable::cellLength(int col, int row) const noexcept
{
    if (col < 0 || row < 0 || col >= static_cast<int>(cols_.size()))
        return 0;
    const Column& c = *cols_[static_cast<std::size_t>(col)];
    if (row >= static_cast<int>(c.cells.size()))
        return 0;
    return length(c.cells[static_cast<std::size_t>(row)]);
}

TStringTable::Column* TStringTable::writableColumn(int col, int row)
{
    if (col < 0 || row < 0)
        return nullptr;
    const auto ucol = static_cast<std::size_t>(col);
    while (cols_.size() <= ucol)
        cols_.emplace_back(new Column);
    Column* c = cols_[ucol].data(); // detaches a shared column
    const auto urow = static_cast<std::size_t>(row);
    if (c->cells.size() <= urow) {
        if (c->cells.capacity() <= urow) {
            // Room for the visible rows at once; beyond them, grow by doubling.
            const auto visible = static_cast<std::size_t>(rowCount_);
            c->cells.reserve(urow < visible ? visible : std::max(urow + 1, c->cells.capacity() * 2));
        }
        c->cells.resize(urow + 1, 0);
    }
    return c;
}

void TStringTable::release(Column& col, Cell c) noexcept
{
    if (c != 0 && !isInline(c))
        col.garbage += heapBytes(c);
}

void TStringTable::compact(Column& col)
{
    std::vector<char> heap;
    heap.reserve(col.heap.size() - std::min(col.garbage, col.heap.size()));
    for (Cell& c : col.cells) {
        if (c == 0 || isInline(c))
            continue;
        const std::size_t bytes = heapBytes(c);
        const std::size_t off = heap.size();
        heap.insert(heap.end(), col.heap.begin() + static_cast<std::ptrdiff_t>(heapOffset(c)),
                    col.heap.begin() + static_cast<std::ptrdiff_t>(heapOffset(c) + bytes));
        c = (c & 0xFFFFFFFFu) | (static_cast<std::uint64_t>(off) << 32);
    }
    col.heap.swap(heap);
    col.garbage = 0;
}

void TStringTable::store(Column& col, int row, const char16_t* utf16, const char* latin1, std::size_t len)
{
    Cell& slot = col.cells[static_cast<std::size_t>(row)];
    release(col, slot);
    slot = 0;
    if (len > kMaxLength)
        len = kMaxLength;
    bool narrow = latin1 != nullptr;
    if (!narrow)
        narrow = std::all_of(utf16, utf16 + len, [](char16_t u) { return u < 256; });
    auto at = [&](std::size_t i) { return latin1 ? static_cast<unsigned char>(latin1[i]) : static_cast<unsigned>(utf16[i]); };

    if (len > 0 && narrow && len <= kMaxInline) {
        Cell v = kInline | (static_cast<std::uint64_t>(len) << 1);
        for (std::size_t i = 0; i < len; ++i)
            v |= static_cast<std::uint64_t>(at(i) & 0xFF) << (8 * (i + 1));
        slot = v;
    } else if (len > 0) {
        const std::size_t bytes = len * (narrow ? 1 : 2);
        if (col.heap.size() + bytes > kMaxHeap && col.garbage > 0)
            compact(col);
        if (col.heap.size() + bytes > kMaxHeap) {
            qWarning("TStringTable: column text heap full, text dropped");
        } else {
            const std::size_t off = col.heap.size();
            // Grow by a quarter: a filled column wastes little room.
            if (col.heap.capacity() < off + bytes)
                col.heap.reserve(std::max(off + bytes, off + off / 4 + 4096));
            if (narrow) {
                if (latin1) {
                    col.heap.insert(col.heap.end(), latin1, latin1 + len);
                } else {
                    col.heap.resize(off + len);
                    for (std::size_t i = 0; i < len; ++i)
                        col.heap[off + i] = static_cast<char>(utf16[i]);
                }
            } else {
                col.heap.resize(off + bytes);
                std::memcpy(col.heap.data() + off, utf16, bytes);
            }
            slot = (narrow ? 0 : kUtf16) | (static_cast<std::uint64_t>(len) << 2) |
                   (static_cast<std::uint64_t>(off) << 32);
        }
    }
    if (col.garbage > (std::size_t{1} << 16) && col.garbage * 2 > col.heap.size())
        compact(col);
}

void TStringTable::setCell(int col, int row, const QString& text)
{
    if (text.isEmpty()) {
        // Never allocate storage just to keep a cell empty.
        if (col < 0 || row < 0 || col >= static_cast<int>(cols_.size()))
            return;
        if (row >= static_cast<int>(cols_[static_cast<std::size_t>(col)].constData()->cells.size()))
            return;
        if (cols_[static_cast<std::size_t>(col)].constData()->cells[static_cast<std::size_t>(row)] == 0)
            return;
    }
    if (Column* c = writableColumn(col, row))
        store(*c, row, reinterpret_cast<const char16_t*>(text.utf16()), nullptr,
              static_cast<std::size_t>(text.size()));
}

void TStringTable::setCellLatin1(int col, int row, std::string_view text)
{
    if (text.empty()) {
        setCell(col, row, QString());
        return;
    }
    if (Column* c = writableColumn(col, row))
        store(*c, row, nullptr, text.data(), text.size());
}

QStringList TStringTable::rowTexts(int row) const
{
    QStringList out;
    out.reserve(colCount_);
    for (int c = 0; c < colCount_; ++c)
        out.append(cell(c, row));
    return out;
}

QStringList TStringTable::colTexts(int col) const
{
    QStringList out;
    out.reserve(rowCount_);
    for (int r = 0; r < rowCount_; ++r)
        out.append(cell(col, r));
    return out;
}

void TStringTable::setRowTexts(int row, const QStringList& texts)
{
    if (row < 0)
        return;
    for (int c = 0; c < colCount_; ++c)
        setCell(c, row, c < texts.size() ? texts[c] : QString());
}

void TStringTable::setColTexts(int col, const QStringList& texts)
{
    if (col < 0)
        return;
    for (int r = 0; r < rowCount_; ++r)
        setCell(col, r, r < texts.size() ? texts[r] : QString());
}

void TStringTable::clearCol(int col)
{
    clearCells(col, 0, col, rowCount_ - 1);
}

void TStringTable::clearRow(int row)
{
    clearCells(0, row, colCount_ - 1, row);
}

void TStringTable::clearCells(int firstCol, int firstRow, int lastCol, int lastRow)
{
    firstCol = std::max(0, firstCol);
    firstRow = std::max(0, firstRow);
    lastCol = std::min(lastCol, static_cast<int>(cols_.size()) - 1);
    if (lastCol < firstCol || lastRow < firstRow)
        return;
    for (int c = firstCol; c <= lastCol; ++c) {
        const Column* ro = cols_[static_cast<std::size_t>(c)].constData();
        const int stored = static_cast<int>(ro->cells.size());
        const int last = std::min(lastRow, stored - 1);
        if (last < firstRow)
            continue;
        Column* col = cols_[static_cast<std::size_t>(c)].data();
        if (firstRow == 0 && last == stored - 1) {
            col->cells.clear();
            col->heap.clear();
            col->garbage = 0;
            continue;
        }
        for (int r = firstRow; r <= last; ++r) {
            Cell& slot = col->cells[static_cast<std::size_t>(r)];
            release(*col, slot);
            slot = 0;
        }
        if (col->garbage * 2 > col->heap.size())
            compact(*col);
    }
}

void TStringTable::clearAll()
{
    cols_.clear();
}

void TStringTable::swapRows(int a, int b)
{
    if (a < 0 || b < 0 || a == b)
        return;
    const auto hi = static_cast<std::size_t>(std::max(a, b));
    for (std::size_t c = 0; c < cols_.size(); ++c) {
        const Column* ro = cols_[c].constData();
        const std::size_t n = ro->cells.size();
        const bool hasA = static_cast<std::size_t>(a) < n && ro->cells[static_cast<std::size_t>(a)] != 0;
        const bool hasB = static_cast<std::size_t>(b) < n && ro->cells[static_cast<std::size_t>(b)] != 0;
        if (!hasA && !hasB)
            continue;
        Column* col = cols_[c].data();
        if (col->cells.size() <= hi)
            col->cells.resize(hi + 1, 0);
        std::swap(col->cells[static_cast<std::size_t>(a)], col->cells[static_cast<std::size_t>(b)]);
    }
}

std::size_t TStringTable::memoryBytes() const noexcept
{
    std::size_t bytes = sizeof(*this) + cols_.capacity() * sizeof(QSharedDataPointer<Column>);
    for (const auto& p : cols_) {
        const Column* c = p.constData();
        bytes += sizeof(Column) + c->cells.capacity() * sizeof(Cell) + c->heap.capacity();
    }
    return bytes;
}

} // namespace stemlyx
