#include "app/command_table.h"

#include "app/cmaindlg.h"
#include "app/control_layout.h"
#include "resources/ids.h"

const CommandRoute* FindRoute(std::span<const CommandRoute> table, RouteKind kind, int id,
                              int code)
{
    for (const CommandRoute& route : table) {
        if (route.kind == kind && route.id == id && route.code == code)
            return &route;
    }
    return nullptr;
}

std::span<const CommandRoute> CMainDlg::CommandTable()
{
    using K = RouteKind;
    using D = CMainDlg;
    static const CommandRoute table[] = {
        {K::Command, ID_FILE_LOAD, 0, &D::OnLoad},
        {K::Command, ID_FILE_OPEN_FOLDER, 0, &D::OnOpenFolder},
        {K::Command, ID_FILE_LIVE_CAMERA, 0, &D::OnLiveCamera},
        {K::Command, ID_FILE_CAPTURE, 0, &D::OnCapture},
        {K::Command, ID_FILE_CAPTURE_MEASURE, 0, &D::OnCaptureMeasure},
        {K::Command, ID_FILE_SAVE_AS, 0, &D::OnSaveAs},
        {K::Command, ID_FILE_UNDO, 0, &D::OnUndo},
        {K::Command, ID_FILE_REDO, 0, &D::OnRedo},
        {K::Command, ID_FILE_EXIT, 0, &D::OnExit},
        {K::Command, ID_IMAGE_ZOOM_IN, 0, &D::OnZoomIn},
        {K::Command, ID_IMAGE_ZOOM_OUT, 0, &D::OnZoomOut},
        {K::Command, ID_IMAGE_FIT_WINDOW, 0, &D::OnFitToWindow},
        {K::Command, ID_IMAGE_FLIP_HORIZONTAL, 0, &D::OnFlipHorizontal},
        {K::Command, ID_IMAGE_FLIP_VERTICAL, 0, &D::OnFlipVertical},
        {K::Command, ID_IMAGE_ROTATE_CW, 0, &D::OnRotateClockwise},
        {K::Command, ID_IMAGE_ROTATE_CCW, 0, &D::OnRotateAntiClockwise},
        {K::Command, ID_IMAGE_SHARPEN, 0, &D::OnSharpen},
        {K::Command, ID_IMAGE_SMOOTH, 0, &D::OnSmooth},
        {K::Command, ID_IMAGE_EMBOSS, 0, &D::OnEmboss},
        {K::Command, ID_COLOUR_THRESHOLD, 0, &D::OnThreshold},
        {K::Command, ID_COLOUR_GRAYSCALE, 0, &D::OnGrayscale},
        {K::Command, ID_COLOUR_INVERT, 0, &D::OnInvert},
        {K::Command, ID_COLOUR_HISTOGRAM, 0, &D::OnHistogram},
        {K::Command, ID_MEASURE_CALIBRATION, 0, &D::OnMeasureCalibration},
        {K::Command, ID_MEASURE_LINE, 0, &D::OnMeasureLine},
        {K::Command, ID_MEASURE_CONTINUOUS_LINE, 0, &D::OnMeasureContinuousLine},
        {K::Command, ID_MEASURE_DOT_LINE, 0, &D::OnMeasureDotLine},
        {K::Command, ID_MEASURE_RADIUS_CIRCLE, 0, &D::OnMeasureRadiusCircle},
        {K::Command, ID_MEASURE_DIAMETER_CIRCLE, 0, &D::OnMeasureDiameterCircle},
        {K::Command, ID_MEASURE_THREE_POINT_CIRCLE, 0, &D::OnMeasureThreePointCircle},
        {K::Command, ID_MEASURE_ARC, 0, &D::OnMeasureArc},
        {K::Command, ID_MEASURE_POLYGON, 0, &D::OnMeasurePolygon},
        {K::Command, ID_MEASURE_THREE_POINT_ANGLE, 0, &D::OnMeasureThreePointAngle},
        {K::Command, ID_MEASURE_FOUR_POINT_ANGLE, 0, &D::OnMeasureFourPointAngle},
        {K::Command, ID_MEASURE_SETTING, 0, &D::OnSetting},
        {K::Command, ID_MEASURE_CLEAR_CALIBRATION, 0, &D::OnClearCalibration},
        {K::Command, ID_LANGUAGE_ENGLISH, 0, &D::OnLanguageEnglish},
        {K::Command, ID_LANGUAGE_JAPANESE, 0, &D::OnLanguageJapanese},
        {K::Command, ID_LANGUAGE_CHINESE_S, 0, &D::OnLanguageChineseS},
        {K::Command, ID_LANGUAGE_CHINESE_T, 0, &D::OnLanguageChineseT},
        {K::Command, ID_LANGUAGE_KOREAN, 0, &D::OnLanguageKorean},
        {K::Command, ID_LANGUAGE_RUSSIAN, 0, &D::OnLanguageRussian},
        {K::Command, ID_LANGUAGE_SPANISH, 0, &D::OnLanguageSpanish},
        {K::Command, ID_HELP_CONTENTS, 0, &D::OnHelp},
        {K::Command, ID_HELP_ABOUT, 0, &D::OnAbout},
        {K::Command, IDC_PLAY, 0, &D::OnPlay},
        {K::Command, IDC_PAUSE, 0, &D::OnPause},
        {K::Command, IDC_STOP, 0, &D::OnStop},
        {K::Command, IDC_FIRST, 0, &D::OnFirst},
        {K::Command, IDC_BACK, 0, &D::OnBack},
        {K::Command, IDC_FORWARD, 0, &D::OnForward},
        {K::Command, IDC_LAST, 0, &D::OnLast},
        {K::Notify, IDC_SCALE_EDIT, EN_CHANGE, &D::OnScaleEditChange},
        {K::Notify, IDC_TREE, TVN_SELCHANGED, &D::OnTreeSelChanged},
        {K::Notify, IDC_TREE, NM_DBLCLK, &D::OnTreeDblClk},
        {K::Notify, IDC_TREE, NM_RCLICK, &D::OnTreeRClick},
        {K::Notify, IDC_TREE, NM_RETURN, &D::OnTreeReturn},
        {K::Notify, 0, TTN_NEEDTEXT, &D::OnToolTipText},
    };
    return table;
}
