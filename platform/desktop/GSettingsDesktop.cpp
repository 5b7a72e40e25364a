#include "platform/desktop/GSettingsDesktop.h"

#include "platform/desktop/DesktopSession.h"

#include <gio/gio.h>

#include <cstdio>

namespace platform {

namespace {

struct SchemaForm {
    const char* Schema;
    const char* PictureKey;
    bool PictureIsUri; // GNOME and Cinnamon take a file:// URI, MATE a plain path
};

SchemaForm FormOf(GSettingsFlavour flavour)
{
    switch (flavour) {
    case GSettingsFlavour::Gnome:
        return {"org.gnome.desktop.background", "picture-uri", true};
    case GSettingsFlavour::Cinnamon:
        return {"org.cinnamon.desktop.background", "picture-uri", true};
    case GSettingsFlavour::Mate:
        break;
    }
    return {"org.mate.background", "picture-filename", false};
}

// The dark-style key exists only in newer GNOME schemas; writing a key the
// schema lacks aborts the process, so every key is looked up first.
constexpr const char* kDarkPictureKey = "picture-uri-dark";

bool HasStringKey(GSettingsSchema* schema, const char* key)
{
    if (!g_settings_schema_has_key(schema, key))
        return false;
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    const bool isString = g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE_STRING);
    g_settings_schema_key_unref(schemaKey);
    return isString;
}

bool InRange(GSettingsSchema* schema, const char* key, const char* value)
{
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    GVariant* candidate = g_variant_ref_sink(g_variant_new_string(value));
    const bool ok = g_settings_schema_key_range_check(schemaKey, candidate);
    g_variant_unref(candidate);
    g_settings_schema_key_unref(schemaKey);
    return ok;
}

// The same values in GNOME's, Cinnamon's and MATE's enum; "zoom" scales to
// cover the screen with the proportions kept, "scaled" to fit inside it.
const char* PictureOptions(WallpaperStyle style)
{
    switch (style) {
    case WallpaperStyle::Stretch: return "stretched";
    case WallpaperStyle::Fill: return "zoom";
    case WallpaperStyle::Fit: return "scaled";
    case WallpaperStyle::Centre: break;
    }
    return "centered";
}

} // namespace

GSettingsDesktop::GSettingsDesktop(GSettingsFlavour flavour, const SessionEnvironment& env)
    : m_flavour(flavour), m_files(env)
{
}

void GSettingsDesktop::SetWallpaper(const WallpaperRequest& request)
{
    m_files.Show(request.Path, [&](const std::string& fresh) { Write(fresh, request.Style, request.Background); });
}

void GSettingsDesktop::Write(const std::string& path, WallpaperStyle style, std::uint32_t background)
{
    const SchemaForm form = FormOf(m_flavour);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source != nullptr ? g_settings_schema_source_lookup(source, form.Schema, TRUE) : nullptr;
    if (schema == nullptr)
        throw DesktopError(std::string("the settings schema ") + form.Schema + " is not installed");

    const char* options = PictureOptions(style);
    const bool usable = HasStringKey(schema, form.PictureKey) && g_settings_schema_has_key(schema, "picture-options")
        && InRange(schema, "picture-options", options);
    const bool hasDark = HasStringKey(schema, kDarkPictureKey);
    // The colour around the picture: one solid colour, where the schema has both keys.
    const bool hasColour = HasStringKey(schema, "primary-color") && g_settings_schema_has_key(schema, "color-shading-type")
        && InRange(schema, "color-shading-type", "solid");
    if (!usable) {
        g_settings_schema_unref(schema);
        throw DesktopError(std::string("the settings schema ") + form.Schema + " lacks the expected keys");
    }

    const std::string value = form.PictureIsUri ? FileUri(path) : path;
    // A GVariant string must be UTF-8; a path in another encoding cannot be stored.
    if (!g_utf8_validate(value.c_str(), static_cast<gssize>(value.size()), nullptr)) {
        g_settings_schema_unref(schema);
        throw DesktopError("the file name is not UTF-8: " + path);
    }

    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    // One batch, so the desktop sees picture and style change together.
    g_settings_delay(settings);
    bool written = g_settings_set_string(settings, "picture-options", options)
        && g_settings_set_string(settings, form.PictureKey, value.c_str());
    if (written && hasDark)
        written = g_settings_set_string(settings, kDarkPictureKey, value.c_str());
    if (written && hasColour) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(background & 0xFFFFFF));
        written = g_settings_set_string(settings, "color-shading-type", "solid")
            && g_settings_set_string(settings, "primary-color", colour);
    }
    if (written)
        g_settings_apply(settings);
    else
        g_settings_revert(settings);
    g_settings_sync();
    g_object_unref(settings);
    if (!written)
        throw DesktopError(std::string("the settings of ") + form.Schema + " are locked");
}

} // namespace platform
