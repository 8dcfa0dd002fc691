/*
 * Keeps the current plug-in host in a seam that starts on a built-in default, so the getter has a
 * host to dereference from the start.
 */
#include "editor/compose/composer_plugin_host.h"

#include "platform/seam.h"

namespace {
ComposerPluginHost pluginlessComposerHost;
platform::Seam<ComposerPluginHost> composerPluginHostSeam{"ComposerPluginHost", &pluginlessComposerHost};
}  // namespace

ComposerPluginHost* SetComposerPluginHost(ComposerPluginHost* host)
{
    return composerPluginHostSeam.Set(host);
}

ComposerPluginHost& TheComposerPluginHost()
{
    return *composerPluginHostSeam.Get();
}
