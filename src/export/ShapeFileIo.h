#pragma once
// File access for shapelib whose writes, flushes and closes are checked:
// while a TShapeIoScope lives, the shapefiles opened with ShapeIoHooks()
// record their first failure (file and the system's reason) in it.
#include <QString>

#include <shapefil.h>

namespace stemlyx {

class TShapeIoScope {
public:
    TShapeIoScope();
    ~TShapeIoScope();
    TShapeIoScope(const TShapeIoScope&) = delete;
    TShapeIoScope& operator=(const TShapeIoScope&) = delete;

    bool failed() const { return !reason_.isEmpty(); }
    const QString& file() const { return file_; }
    const QString& reason() const { return reason_; }
    // Keeps the first failure only.
    void Fail(const QString& file, const QString& reason);

private:
    QString file_, reason_;
    TShapeIoScope* outer_ = nullptr;
};

// Hooks for SHPCreateLL and DBFCreateLL.
SAHooks* ShapeIoHooks();

} // namespace stemlyx
