/*
 * Maps command ids to CMainDlg member handlers. Commands builds one static table of 52 entries the
 * first time it is called and returns a span over it. FindCommand walks a span from the start and
 * returns the first entry whose id matches, or nullptr when none does. The order of the table only
 * matters when an id is repeated.
 */
#include "app/command_table.h"

#include "app/cmaindlg.h"
#include "resources/ids.h"

// A linear scan, so an id that matches nothing costs 52 comparisons against this table, and an
// empty span returns nullptr at once.
const CommandHandler* FindCommand(std::span<const CommandHandler> commands, int id)
{
    // Iterating by reference makes the returned pointer point into the caller's own array, so it
    // stays valid as long as that array does; for the static table in Commands, that is until the
    // program exits.
    for (const CommandHandler& command : commands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

std::span<const CommandHandler> CMainDlg::Commands()
{
    using D = CMainDlg;
    // The function-local static is built once, its initialisation is thread-safe from C++11 on,
    // and it lives until exit, so the span below never dangles. A new command needs an entry here
    // and, if it should grey with the others, its number in kCommandSet.
    static const CommandHandler table[] = {
        {ID_FILE_LOAD, &D::OnLoad},
        {ID_FILE_OPEN_FOLDER, &D::OnOpenFolder},
        {ID_FILE_LIVE_CAMERA, &D::OnLiveCamera},
        {ID_FILE_CAPTURE, &D::OnCapture},
        {ID_FILE_CAPTURE_MEASURE, &D::OnCaptureMeasure},
        {ID_FILE_SAVE_AS, &D::OnSaveAs},
        {ID_FILE_UNDO, &D::OnUndo},
        {ID_FILE_REDO, &D::OnRedo},
        {ID_FILE_EXIT, &D::OnExit},
        {ID_IMAGE_ZOOM_IN, &D::OnZoomIn},
        {ID_IMAGE_ZOOM_OUT, &D::OnZoomOut},
        {ID_IMAGE_FIT_WINDOW, &D::OnFitToWindow},
        {ID_IMAGE_FLIP_HORIZONTAL, &D::OnFlipHorizontal},
        {ID_IMAGE_FLIP_VERTICAL, &D::OnFlipVertical},
        {ID_IMAGE_ROTATE_CW, &D::OnRotateClockwise},
        {ID_IMAGE_ROTATE_CCW, &D::OnRotateAntiClockwise},
        {ID_IMAGE_SHARPEN, &D::OnSharpen},
        {ID_IMAGE_SMOOTH, &D::OnSmooth},
        {ID_IMAGE_EMBOSS, &D::OnEmboss},
        {ID_COLOUR_THRESHOLD, &D::OnThreshold},
        {ID_COLOUR_GRAYSCALE, &D::OnGrayscale},
        {ID_COLOUR_INVERT, &D::OnInvert},
        {ID_COLOUR_HISTOGRAM, &D::OnHistogram},
        {ID_MEASURE_CALIBRATION, &D::OnMeasureCalibration},
        {ID_MEASURE_LINE, &D::OnMeasureLine},
        {ID_MEASURE_CONTINUOUS_LINE, &D::OnMeasureContinuousLine},
        {ID_MEASURE_DOT_LINE, &D::OnMeasureDotLine},
        {ID_MEASURE_RADIUS_CIRCLE, &D::OnMeasureRadiusCircle},
        {ID_MEASURE_DIAMETER_CIRCLE, &D::OnMeasureDiameterCircle},
        {ID_MEASURE_THREE_POINT_CIRCLE, &D::OnMeasureThreePointCircle},
        {ID_MEASURE_ARC, &D::OnMeasureArc},
        {ID_MEASURE_POLYGON, &D::OnMeasurePolygon},
        {ID_MEASURE_THREE_POINT_ANGLE, &D::OnMeasureThreePointAngle},
        {ID_MEASURE_FOUR_POINT_ANGLE, &D::OnMeasureFourPointAngle},
        {ID_MEASURE_SETTING, &D::OnSetting},
        {ID_MEASURE_CLEAR_CALIBRATION, &D::OnClearCalibration},
        {ID_LANGUAGE_ENGLISH, &D::OnLanguageEnglish},
        {ID_LANGUAGE_JAPANESE, &D::OnLanguageJapanese},
        {ID_LANGUAGE_CHINESE_S, &D::OnLanguageChineseS},
        {ID_LANGUAGE_CHINESE_T, &D::OnLanguageChineseT},
        {ID_LANGUAGE_KOREAN, &D::OnLanguageKorean},
        {ID_LANGUAGE_RUSSIAN, &D::OnLanguageRussian},
        {ID_LANGUAGE_SPANISH, &D::OnLanguageSpanish},
        {ID_HELP_CONTENTS, &D::OnHelp},
        {ID_HELP_ABOUT, &D::OnAbout},
        {IDC_PLAY, &D::OnPlay},
        {IDC_PAUSE, &D::OnPause},
        {IDC_STOP, &D::OnStop},
        {IDC_FIRST, &D::OnFirst},
        {IDC_BACK, &D::OnBack},
        {IDC_FORWARD, &D::OnForward},
        {IDC_LAST, &D::OnLast},
    };
    // The array converts to a span over its 52 entries; the entries themselves are not copied.
    return table;
}
