/*
 * Creates the single plug-in holder at the first Instance call.
 */
#include "document/objects/DrawIllustPlugins.h"

TDrawIllustPlugins& TDrawIllustPlugins::Instance() {
    static TDrawIllustPlugins plugins;
    return plugins;
}
