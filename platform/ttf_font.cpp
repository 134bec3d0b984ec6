/*
 * Turns a font pattern into an open font that renders text as a coverage map, one byte a pixel.
 * open_ttf_font() asks fontconfig for a file, starts SDL_ttf and hands the open font to a
 * ttf_font_c. SDL_ttf counts its initialisations, so each font holds one and gives it back when it
 * goes.
 */
#include "platform/ttf_font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>

namespace {

// The file of the font fontconfig matches for `pattern`, or the empty text.
std::string match_font_file(const char* pattern)
{
    if (!FcInit())
        return {};
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!wanted)
        return {};
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    std::string file;
    FcChar8* path = nullptr;
    // `path` points into `match`, so the text is copied before the pattern is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    return file;
}

class ttf_font_c : public text_font_i {
public:
    // Takes one of SDL_ttf's initialisations with the font.
    explicit ttf_font_c(TTF_Font* font_) : font(font_) {}
    ~ttf_font_c() override
    {
        TTF_CloseFont(font);
        TTF_Quit();
    }
    ttf_font_c(const ttf_font_c&) = delete;
    ttf_font_c& operator=(const ttf_font_c&) = delete;

    bool render(const char* text, text_bitmap_s& out) override
    {
        // Emptied first, so a failed render leaves no old bitmap behind.
        out = {};
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
        if (!rendered)
            return false;
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (!surface)
            return false;
        out.width = surface->w;
        out.height = surface->h;
        out.coverage.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            // Rows are `pitch` bytes apart, which may be more than width * 4.
            const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
            for (int x = 0; x < surface->w; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
                // The text is drawn in white, so only alpha varies: 0x80FFFFFF gives coverage
                // 0x80, about half.
                out.coverage[static_cast<size_t>(y) * surface->w + x] = static_cast<uint8_t>(pixel >> 24);
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        return true;
    }

private:
    TTF_Font* font;
};

}  // namespace

std::unique_ptr<text_font_i> open_ttf_font(const char* pattern, int32_t pixel_height)
{
    if (pixel_height <= 0)
        return nullptr;
    const std::string file = match_font_file(pattern);
    if (file.empty() || TTF_Init() != 0)
        return nullptr;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixel_height);
    if (!font) {
        // Gives back the initialisation taken above, since no ttf_font_c exists to do it.
        TTF_Quit();
        return nullptr;
    }
    return std::make_unique<ttf_font_c>(font);
}
