#pragma once
// The Add dialog: several pictures at once, and a typed name of a file that
// does not exist is taken as it stands (the list never required its files to
// exist; Clear non existing removes such entries again).

#include <QFileDialog>

class TextLookup;

class AddImageDialog : public QFileDialog {
    Q_OBJECT

public:
    // Its title and filters are looked up under "MainForm" in `text`.
    explicit AddImageDialog(const TextLookup& text, QWidget* parent = nullptr);

    void accept() override;
};
