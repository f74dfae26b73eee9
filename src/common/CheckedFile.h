#pragma once
// Writing a whole file safely: the content goes into a temporary file of a
// short name of its own beside the target; every write, the final flush,
// the sync to disk and the close are checked, and only then is the temporary file renamed over the target.
// On any failure the temporary file is removed and an earlier file of the
// target's name is left as it was.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

namespace stemlyx {

class TCheckedFile {
public:
    explicit TCheckedFile(const QString& path);
    ~TCheckedFile(); // removes the temporary file unless committed
    TCheckedFile(const TCheckedFile&) = delete;
    TCheckedFile& operator=(const TCheckedFile&) = delete;

    // Creates the temporary file; false (with the reason) when it cannot.
    bool open();
    // Appends bytes; false once any write has failed.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes, syncs and closes the temporary file and renames it into
    // place; false (with the reason) when any of it fails.
    bool commit();
    // Drops the temporary file; the target is not touched.
    void cancel();

    bool failed() const { return !reason_.isEmpty(); }
    const QString& path() const { return path_; }
    // The system's reason of the first failure.
    const QString& reason() const { return reason_; }
    // "Cannot write file "<path>": <reason>"
    QString message() const;
    // Raises ERunError with message() when a step has failed.
    void throwIfFailed() const;

private:
    bool fail(const QString& reason);
    void drop();

    QString path_, target_, temp_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QIODevice> wrapper_;
    QIODevice* out_ = nullptr;
    QString reason_;
    bool committed_ = false;
};

// A short name of its own for a temporary file in `folder`:
// "<folder>/<prefix>" and six random hexadecimal digits.
QString ShortTemporaryName(const QString& folder, const QString& prefix);

// Writes bytes to path through TCheckedFile; raises ERunError with the file
// name and the system's reason when any step fails.
void WriteFileChecked(const QString& path, const QByteArray& bytes);

// The system's reason when the name of path is longer than its folder
// allows; empty when the name fits.
QString NameTooLongReason(const QString& path);

// The message of a failed write of path.
QString WriteFailedMessage(const QString& path, const QString& reason);

// Renames a finished temporary file over target (replacing it); false with
// the system's reason when that fails.
bool ReplaceWithFile(const QString& temp, const QString& target, QString* reason);

// Test seam: when set, the writers write into the device this returns for
// their (open) temporary file instead of into the file itself. The device
// must be open for writing.
using TWriteDeviceWrapper = std::function<std::unique_ptr<QIODevice>(QFile& temp)>;
void SetWriteDeviceWrapper(TWriteDeviceWrapper wrapper);

} // namespace stemlyx
