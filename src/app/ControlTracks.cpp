/*
 * Keeps one enabled flag per changing control and derives the ROM, picture and language states
 * from those flags, so no separate state can drift from them. Inserting an intro runs RomOpened,
 * IntroControlsEnabled, PaletteReloaded, CellsEnabled, IntroInsertFinished and then
 * PointerInserted. Each step touches only its own flags and relies on the earlier ones for the
 * rest.
 */
#include "app/ControlTracks.h"

namespace kestrane::app {

ControlTracks::ControlTracks() {
    // Only the Russian flag of the changing controls is usable at start.
    Set(Control::BitBtn5, true);
}

// BitBtn7 is cleared too, so a ROM opened after PointerSet starts over. The picture and language
// flags are left alone.
void ControlTracks::RomOpened() {
    for (Control c : {Control::Pallets, Control::BitBtn4, Control::Button1, Control::Button9,
                      Control::Button2, Control::Button5, Control::Button6, Control::BitBtn7}) {
        Set(c, false);
    }
    Set(Control::BitBtn2, true);
}

void ControlTracks::RomClosed() {
    // RomOpened turns BitBtn2 on, so it has to run before the line that turns it off.
    RomOpened();
    Set(Control::BitBtn2, false);
}

// BitBtn2 is still on here, so Rom() gives Other from this step until IntroInsertFinished.
void ControlTracks::IntroControlsEnabled() {
    for (Control c :
         {Control::BitBtn4, Control::Button1, Control::Button9, Control::Button5, Control::Button6}) {
        Set(c, true);
    }
}

void ControlTracks::PaletteReloaded() {
    Set(Control::Button2, true);
}

void ControlTracks::CellsEnabled() {
    Set(Control::Pallets, true);
}

void ControlTracks::IntroInsertFinished() {
    Set(Control::BitBtn2, false);
}

void ControlTracks::PointerInserted() {
    Set(Control::BitBtn4, false);
    Set(Control::BitBtn7, true);
}

void ControlTracks::RussianChosen() {
    Set(Control::BitBtn6, true);
    Set(Control::BitBtn5, false);
}

void ControlTracks::EnglishChosen() {
    Set(Control::BitBtn5, true);
    Set(Control::BitBtn6, false);
}

// Clearing all three flags puts the picture track at NoPicture, whatever was loaded before.
void ControlTracks::PictureOpening() {
    Set(Control::Button4, false);
    Set(Control::BitBtn8, false);
    Set(Control::BitBtn9, false);
}

void ControlTracks::PictureTaken() {
    Set(Control::Button4, true);
    Set(Control::BitBtn8, true);
    Set(Control::BitBtn9, true);
}

void ControlTracks::PictureLoadFailed() {
    Set(Control::Button4, false);
    Set(Control::BitBtn8, true);
    Set(Control::BitBtn9, false);
}

// BitBtn9 is not touched: coming from PictureLoaded it is still on, and that alone tells
// PictureConverted from NoPicture.
void ControlTracks::PictureConverted() {
    Set(Control::Button4, false);
    Set(Control::BitBtn8, false);
}

RomTrack ControlTracks::Rom() const {
    const bool insert = Enabled(Control::BitBtn2);
    const bool pointer = Enabled(Control::BitBtn4);
    const bool own = Enabled(Control::BitBtn7);
    const bool intro = Enabled(Control::Button1) && Enabled(Control::Button5) && Enabled(Control::Button6) &&
                       Enabled(Control::Button9) && Enabled(Control::Pallets);
    // Not the opposite of intro: when just some of the five are enabled both are false, and the
    // result is Other.
    const bool noIntro = !Enabled(Control::Button1) && !Enabled(Control::Button5) &&
                         !Enabled(Control::Button6) && !Enabled(Control::Button9) &&
                         !Enabled(Control::Pallets);
    const bool save = Enabled(Control::Button2);
    if (!insert && !pointer && !own && noIntro && !save) return RomTrack::NoRom;
    if (insert && !pointer && !own && noIntro && !save) return RomTrack::RomOpen;
    if (!insert && pointer && !own && intro && save) return RomTrack::IntroInserted;
    if (!insert && !pointer && own && intro && save) return RomTrack::PointerSet;
    return RomTrack::Other;
}

PictureTrack ControlTracks::Picture() const {
    const bool convert = Enabled(Control::Button4);
    const bool reload = Enabled(Control::BitBtn8);
    const bool save = Enabled(Control::BitBtn9);
    if (!convert && !reload && !save) return PictureTrack::NoPicture;
    if (convert && reload && save) return PictureTrack::PictureLoaded;
    if (!convert && !reload && save) return PictureTrack::PictureConverted;
    if (!convert && reload && !save) return PictureTrack::PictureFailed;
    return PictureTrack::Other;
}

LanguageTrack ControlTracks::Language() const {
    // One flag is enough, because the two language methods set the pair to opposite values.
    return Enabled(Control::BitBtn6) ? LanguageTrack::Russian : LanguageTrack::English;
}

}  // namespace kestrane::app
