/*
 * Replaces a file in one step by way of a temporary file. Bytes go through out_, which points
 * either at the file or at a test wrapper around it, and commit() closes the layers from the
 * outside in before renaming. The first failure is kept in reason_ and blocks every later write
 * and commit. Whatever is not committed is removed by drop(), at the latest in the destructor.
 */
#include "common/CheckedFile.h"

#include "common/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace stemlyx {

namespace {

// One wrapper for the whole process, created on first use; open() reads it, so a change affects
// only files opened afterwards.
TWriteDeviceWrapper& Wrapper()
{
    static TWriteDeviceWrapper wrapper;
    return wrapper;
}

std::filesystem::path FsPath(const QString& p) { return std::filesystem::path(p.toStdU16String()); }

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Pushes the file's data to the disk; devices that cannot be synced are
// not an error.
bool SyncToDisk(QFile& f, QString& reason)
{
    const int fd = f.handle();
    if (fd < 0)
        return true;
#ifdef Q_OS_WIN
    if (_commit(fd) == 0)
        return true;
#else
    if (::fsync(fd) == 0)
        return true;
#endif
    if (errno == EINVAL || errno == EROFS || errno == ENOTSUP)
        return true;
    reason = SystemReason(errno);
    return false;
}

// The device's reason for a failure, else the system's (error, read right
// after the failing call).
QString DeviceReason(const QIODevice& d, int error)
{
    // Qt reports "Unknown error" when no error text was set, so that text counts as no reason and
    // errno is used instead.
    const QString e = d.errorString();
    if (!e.isEmpty() && e != QLatin1String("Unknown error"))
        return e;
    return error != 0 ? SystemReason(error) : QStringLiteral("write failed");
}

// Whether the file's name is longer than its folder allows.
bool NameTooLong(const QFileInfo& file)
{
#ifdef Q_OS_WIN
    return file.fileName().size() > 255;
#else
    // The limit here is in encoded bytes, not characters: in UTF-8, 200 letters "å" take 400 bytes
    // and exceed a limit of 255. pathconf returns -1 when it fails or knows no limit, hence the
    // fallback.
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = 255;
    return QFile::encodeName(file.fileName()).size() > limit;
#endif
}

} // namespace

QString NameTooLongReason(const QString& path)
{
    return NameTooLong(QFileInfo(path)) ? SystemReason(ENAMETOOLONG) : QString();
}

QString WriteFailedMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write file \"%1\": %2").arg(path, reason);
}

// std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
bool ReplaceWithFile(const QString& temp, const QString& target, QString* reason)
{
    std::error_code ec;
    std::filesystem::rename(FsPath(temp), FsPath(target), ec);
    if (!ec)
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(ec.message().c_str());
    return false;
}

void SetWriteDeviceWrapper(TWriteDeviceWrapper wrapper) { Wrapper() = std::move(wrapper); }

TCheckedFile::TCheckedFile(const QString& path) : path_(path), target_(path)
{
    // A link is written through, as an editor would.
    const QFileInfo info(path);
    // Renaming over the link's own path would replace the link with a plain file and leave the
    // file it points to unchanged.
    if (info.isSymLink())
        target_ = info.symLinkTarget();
}

TCheckedFile::~TCheckedFile()
{
    if (!committed_)
        drop();
}

bool TCheckedFile::open()
{
    if (file_)
        return !failed();
    const QFileInfo target(target_);
    if (target.isDir())
        return fail(QStringLiteral("Is a directory"));
    // A name the system refuses is refused before anything is written.
    if (NameTooLong(target))
        return fail(SystemReason(ENAMETOOLONG));
    // The temporary file has a short name of its own in the target's folder,
    // so that any name the system accepts for the target can be written.
    const QString folder = target.absolutePath();
    // NewOnly refuses an existing name, so another file is never overwritten. Only such a clash is
    // tried again; other errors, such as a folder without write permission, end the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = ShortTemporaryName(folder, QStringLiteral(".stemlyx-")) + QStringLiteral(".tmp");
        auto f = std::make_unique<QFile>(name);
        // Unbuffered: every write reaches the system, which reports its
        // failures at once.
        if (f->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            file_ = std::move(f);
            temp_ = name;
            break;
        }
        if (QFileInfo::exists(name))
            continue;
        return fail(f->errorString());
    }
    if (!file_)
        return fail(QStringLiteral("no free temporary name"));
    // The renamed file brings its own permissions, so the target's are copied over beforehand.
    if (target.exists())
        file_->setPermissions(target.permissions());
    out_ = file_.get();
    if (const TWriteDeviceWrapper& w = Wrapper()) {
        wrapper_ = w(*file_);
        if (!wrapper_ || !wrapper_->isWritable())
            return fail(QStringLiteral("write device not open"));
        out_ = wrapper_.get();
    }
    return true;
}

bool TCheckedFile::write(const char* data, qint64 size)
{
    // Opens the file on the first write, so calling open() beforehand is optional. Because this
    // comes before the size test, even an empty write creates the temporary file.
    if (failed() || committed_ || (!file_ && !open()))
        return false;
    if (size <= 0)
        return true;
    // A short write is tried again for the rest, which then fails with the
    // reason.
    while (size > 0) {
        // Cleared so that DeviceReason does not report a leftover error from an earlier call. If 6
        // of 10 bytes are taken, the next round offers the remaining 4.
        errno = 0;
        const qint64 n = out_->write(data, size);
        if (n <= 0)
            return fail(DeviceReason(*out_, errno));
        data += n;
        size -= n;
    }
    return true;
}

bool TCheckedFile::commit()
{
    if (committed_)
        return true;
    // A commit without any write still opens the file, and so leaves an empty target.
    if (failed() || (!file_ && !open())) {
        drop();
        return false;
    }
    QString why;
    // The wrapper is flushed and closed before the file, since its last bytes may reach the file
    // only then.
    if (wrapper_) {
        auto* fd = qobject_cast<QFileDevice*>(wrapper_.get());
        errno = 0;
        if (fd && !fd->flush())
            why = DeviceReason(*fd, errno);
        wrapper_->close();
        if (why.isEmpty() && fd && fd->error() != QFileDevice::NoError)
            why = DeviceReason(*fd, errno);
        wrapper_.reset();
        out_ = file_.get();
    }
    // From here each step runs only while why is empty, so the first reason survives and a failed
    // flush, sync or close prevents the rename.
    errno = 0;
    if (why.isEmpty() && !file_->flush())
        why = DeviceReason(*file_, errno);
    if (why.isEmpty())
        SyncToDisk(*file_, why);
    if (why.isEmpty()) {
        errno = 0;
        file_->close();
        if (file_->error() != QFileDevice::NoError)
            why = DeviceReason(*file_, errno);
    }
    // The file is closed by now, which Windows needs for renaming it.
    if (!why.isEmpty() || !ReplaceWithFile(temp_, target_, &why)) {
        fail(why);
        drop();
        return false;
    }
    file_.reset();
    committed_ = true;
    return true;
}

void TCheckedFile::cancel() { drop(); }

QString TCheckedFile::message() const { return WriteFailedMessage(path_, reason_); }

void TCheckedFile::throwIfFailed() const
{
    if (failed())
        throw ERunError(ERunError::Kind::Other, message().toStdString());
}

bool TCheckedFile::fail(const QString& reason)
{
    if (reason_.isEmpty())
        reason_ = reason.isEmpty() ? QStringLiteral("write failed") : reason;
    return false;
}

// The wrapper goes first because it was built on *file_, and the file is closed before removal,
// which Windows requires.
void TCheckedFile::drop()
{
    wrapper_.reset();
    out_ = nullptr;
    if (file_) {
        file_->close();
        file_.reset();
    }
    if (!temp_.isEmpty())
        QFile::remove(temp_);
    temp_.clear();
}

QString ShortTemporaryName(const QString& folder, const QString& prefix)
{
    // The mask keeps 24 bits, padded to six digits: 0x1a2b becomes "001a2b". Nothing checks here
    // whether the name is free; the caller must.
    return folder + QLatin1Char('/') + prefix +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

void WriteFileChecked(const QString& path, const QByteArray& bytes)
{
    TCheckedFile f(path);
    // A failed step skips the rest; the reason is then thrown below, and f's destructor removes
    // the temporary file.
    if (f.open() && f.write(bytes))
        f.commit();
    f.throwIfFailed();
}

} // namespace stemlyx
