/*
 * Gives shapelib a table of file hooks built on C stdio, so that a failed open, write, seek,
 * flush, sync or close is noted with its system reason. The hooks find the note-taker through the
 * thread-local tCurrent, which a TShapeIoScope sets when built and puts back when destroyed. The
 * scope must therefore outlive the closing of the files, since buffered data may fail only then.
 */
#include "export/ShapeFileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace stemlyx {

namespace {

// The innermost living scope of this thread; null means failures still reach shapelib as return
// values but are recorded nowhere.
thread_local TShapeIoScope* tCurrent = nullptr;

struct TIoFile {
    FILE* f;
    QString name;
};

QString Reason(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// A stdio call can fail and leave errno at 0, which would read as success, so 0 is reported as
// EIO.
void Fail(const TIoFile* h, int e)
{
    if (tCurrent)
        tCurrent->Fail(h ? h->name : QString(), Reason(e ? e : EIO));
}

SAFile Open(const char* name, const char* access)
{
    FILE* f = std::fopen(name, access);
    if (!f) {
        if (tCurrent)
            tCurrent->Fail(QString::fromLocal8Bit(name), Reason(errno));
        return nullptr;
    }
    return reinterpret_cast<SAFile>(new TIoFile{f, QString::fromLocal8Bit(name)});
}

TIoFile* H(SAFile file) { return reinterpret_cast<TIoFile*>(file); }

SAOffset Read(void* p, SAOffset size, SAOffset n, SAFile file)
{
    // A short count is not recorded as a failure, since it also occurs at the end of a file.
    return static_cast<SAOffset>(std::fread(p, size, n, H(file)->f));
}

SAOffset Write(void* p, SAOffset size, SAOffset n, SAFile file)
{
    // Cleared first so that an old errno is not reported as the reason for this write.
    errno = 0;
    const size_t done = std::fwrite(p, size, n, H(file)->f);
    if (done != n)
        Fail(H(file), errno);
    return static_cast<SAOffset>(done);
}

// A seek writes out what the stream holds: its failure is a write failure.
SAOffset Seek(SAFile file, SAOffset offset, int whence)
{
    errno = 0;
#ifdef Q_OS_WIN
    const int r = _fseeki64(H(file)->f, static_cast<long long>(offset), whence);
#else
    const int r = fseeko(H(file)->f, static_cast<off_t>(offset), whence);
#endif
    if (r != 0)
        Fail(H(file), errno);
    return static_cast<SAOffset>(r);
}

SAOffset Tell(SAFile file)
{
#ifdef Q_OS_WIN
    return static_cast<SAOffset>(_ftelli64(H(file)->f));
#else
    return static_cast<SAOffset>(ftello(H(file)->f));
#endif
}

int Flush(SAFile file)
{
    const int r = std::fflush(H(file)->f);
    if (r != 0)
        Fail(H(file), errno);
    return r;
}

// Flush, sync to disk and close, each checked.
int Close(SAFile file)
{
    TIoFile* h = H(file);
    int r = std::fflush(h->f);
    if (r != 0)
        Fail(h, errno);
#ifdef Q_OS_WIN
    if (r == 0 && _commit(_fileno(h->f)) != 0 && errno != EINVAL)
        Fail(h, errno), r = -1;
#else
    if (r == 0 && ::fsync(fileno(h->f)) != 0 && errno != EINVAL && errno != EROFS)
        Fail(h, errno), r = -1;
#endif
    // The stream is closed even after a failed flush or sync, so that it is not leaked.
    if (std::fclose(h->f) != 0 && r == 0) {
        Fail(h, errno);
        r = -1;
    }
    delete h;
    return r;
}

int Remove(const char* name) { return std::remove(name); }

void Error(const char* message)
{
    if (tCurrent)
        tCurrent->Fail(QString(), QString::fromLocal8Bit(message));
}

double Atof(const char* s) { return std::atof(s); }

} // namespace

TShapeIoScope::TShapeIoScope() : outer_(tCurrent) { tCurrent = this; }

// Scopes nest, so they must end in reverse order on the thread that made them.
TShapeIoScope::~TShapeIoScope() { tCurrent = outer_; }

void TShapeIoScope::Fail(const QString& file, const QString& reason)
{
    if (!reason_.isEmpty())
        return;
    file_ = file;
    reason_ = reason.isEmpty() ? QStringLiteral("write failed") : reason;
}

SAHooks* ShapeIoHooks()
{
    // Built once, on first use; the defaults go in first so that hooks not replaced below stay
    // valid.
    static SAHooks hooks = [] {
        SAHooks h;
        SASetupDefaultHooks(&h);
        h.FOpen = Open;
        h.FRead = Read;
        h.FWrite = Write;
        h.FSeek = Seek;
        h.FTell = Tell;
        h.FFlush = Flush;
        h.FClose = Close;
        h.Remove = Remove;
        h.Error = Error;
        h.Atof = Atof;
        return h;
    }();
    return &hooks;
}

} // namespace stemlyx
