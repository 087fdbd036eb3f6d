#include "core/platform/share_sheet.h"

namespace {
ShareSheet *&installed()
{
    static ShareSheet *sheet = nullptr;
    return sheet;
}
} // namespace

ShareSheet *ShareSheet::current()
{
    return installed();
}

void ShareSheet::install(ShareSheet *sheet)
{
    installed() = sheet;
}
