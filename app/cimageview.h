// The picture view: a child window over control 1002 that shows the open picture and takes
// the measurement tools' mouse input. This version shows the empty view only.
#pragma once

#include <QString>
#include <QWidget>

// Display ratio of the picture view, 1.0 at start; survives the view.
extern double g_zoom;

class CImageView : public QWidget {
    Q_OBJECT
public:
    explicit CImageView(QWidget* parent = nullptr);
    ~CImageView() override;

    // Makes the view a child of parent and initialises it; true when the picture at m_path
    // was loaded (this version loads none and returns false, leaving an empty grey view).
    bool Create(QWidget* parent);

    // Abandons the measurement in progress (Escape in the main window).
    virtual void CancelMeasurement();
    // Forgets the state of the current measurement tool.
    virtual void ResetToolState();
    // Makes the tool of command id the current measurement tool.
    virtual void SelectTool(int commandId);

    QString m_path;
    int m_width = 640;
    int m_height = 480;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
