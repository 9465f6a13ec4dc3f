#pragma once

#include <array>
#include <cstddef>

namespace kestrane::app {

// The controls whose enabled state changes while the program runs. All others stay as
// the window creates them.
enum class Control {
    BitBtn2,  // Insert Intro
    BitBtn4,  // Insert intro pointer
    BitBtn5,  // Russian flag
    BitBtn6,  // British flag
    BitBtn7,  // Own picture
    BitBtn8,  // Reload bmp
    BitBtn9,  // Save bmp
    Button1,  // Reload palette
    Button2,  // Save palette
    Button4,  // Convert bmp to bin
    Button5,  // Import palette
    Button6,  // Export palette
    Button9,  // Save intro parameters
    Pallets,  // the 16 palette cells, always together
    Count
};

enum class RomTrack { NoRom, RomOpen, IntroInserted, PointerSet, Other };
// PictureFailed: the file chosen last did not load; only Reload bmp, to try it again.
enum class PictureTrack { NoPicture, PictureLoaded, PictureConverted, PictureFailed, Other };
enum class LanguageTrack { English, Russian };

// The enabled state of the changing controls and the steps by which handlers move it:
// one method per row of the window's enabling rules. Widget-free, so the tracks can be
// checked on their own; the window copies the flags onto its controls.
class ControlTracks {
  public:
    ControlTracks();  // as at start-up, after FormCreate

    bool Enabled(Control control) const { return enabled_[static_cast<size_t>(control)]; }

    // Open Rom with a chosen file: back to RomOpen from any state.
    void RomOpened();
    // The ROM image vanished from disk: back to NoRom.
    void RomClosed();
    // Insert Intro, before it runs Reload palette.
    void IntroControlsEnabled();
    // Reload palette, and Import palette through it.
    void PaletteReloaded();
    // Insert Intro, after the reload.
    void CellsEnabled();
    // Insert Intro, after its message.
    void IntroInsertFinished();
    // Insert intro pointer, after its message.
    void PointerInserted();
    // The language buttons.
    void RussianChosen();
    void EnglishChosen();
    // Open 320x224 bmp, before its dialog.
    void PictureOpening();
    // Open 320x224 bmp after a picture was taken over, and Reload bmp once it loads.
    void PictureTaken();
    // Open 320x224 bmp after its loading error was reported.
    void PictureLoadFailed();
    // Convert bmp to bin, at its end (saved or cancelled).
    void PictureConverted();

    // Which state of each track the flags describe ("Other" for a mix that no sequence
    // of handlers produces).
    RomTrack Rom() const;
    PictureTrack Picture() const;
    LanguageTrack Language() const;

    friend bool operator==(const ControlTracks&, const ControlTracks&) = default;

  private:
    void Set(Control control, bool on) { enabled_[static_cast<size_t>(control)] = on; }
    std::array<bool, static_cast<size_t>(Control::Count)> enabled_{};
};

}  // namespace kestrane::app
