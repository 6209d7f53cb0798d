// The floor for launch time and memory: the least a dialog on Qt 6 Widgets
// costs, a label, a list and a button in a dialog, shown at once. bench_window
// starts it beside the recorder; any program on this stack pays at least this.
// With --timer, a 10 ms timer sets the label to the seconds elapsed, as the
// recorder's clock does while it records: the floor for a ticking window.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Floor Dialog");
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("Audio Device");
    layout->addWidget(label);
    auto* list = new QListWidget;
    list->addItems({"Null Output", "Monitor of Null Output", "Sine source"});
    layout->addWidget(list);
    auto* button = new QPushButton("Start Recording");
    QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(button);
    QTimer timer;
    int ticks = 0;
    if (app.arguments().contains("--timer")) {
        QObject::connect(&timer, &QTimer::timeout, [&] { label->setText(QString("%1Sec").arg(++ticks / 100)); });
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(10);
    }
    dialog.show();
    return app.exec();
}
