/*
 * Provides the single instantiation of the share sheet's Installable base that its header declares
 * extern.
 */
#include "core/platform/share_sheet.h"

template class Installable<ShareSheet>;
