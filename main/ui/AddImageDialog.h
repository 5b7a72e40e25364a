#pragma once
// The Add dialog: several pictures at once, and a typed name of a file that
// does not exist is taken as it stands (the list never required its files to
// exist; Clear non existing removes such entries again).

#include <QFileDialog>

class AddImageDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit AddImageDialog(QWidget* parent = nullptr);

    void accept() override;
};
