#include "lock_wait_bar.h"

#include "editor_texts.h"
#include "language_text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

LockWaitBar::LockWaitBar(QMainWindow& window, QString language)
    : window_(window)
    , language_(std::move(language))
    , before_(engine_context()) {
    EngineContext waiting = before_;
    waiting.on_lock_wait = [this](const LockWait& wait) { return tick(wait); };
    set_engine_context(waiting);
}

LockWaitBar::~LockWaitBar() {
    set_engine_context(before_);
    if (!bar_)
        return;
    window_.statusBar()->removeWidget(bar_);
    delete bar_;
    window_.centralWidget()->setEnabled(true);
    window_.menuBar()->setEnabled(true);
}

bool LockWaitBar::tick(const LockWait& wait) {
    if (!bar_) {
        bar_ = new QWidget(window_.statusBar());
        auto* layout = new QHBoxLayout(bar_);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString holder = wait.holder.isEmpty()
                                   ? pick_text(language_, editor_text::kAnotherProgram)
                                   : wait.holder;
        auto* label = new QLabel(pick_text(language_, editor_text::kWaitingForWriter)
                                     .arg(wait.file, holder)
                                     .arg(wait.limit_seconds),
                                 bar_);
        label->setObjectName(QStringLiteral("label_lock_wait"));
        auto* cancel = new QPushButton(pick_text(language_, editor_text::kCancel), bar_);
        cancel->setObjectName(QStringLiteral("pushButton_lock_wait_cancel"));
        QObject::connect(cancel, &QPushButton::clicked, [this] { cancelled_ = true; });
        layout->addWidget(label);
        layout->addWidget(cancel);
        window_.centralWidget()->setEnabled(false);
        window_.menuBar()->setEnabled(false);
        window_.statusBar()->clearMessage();
        window_.statusBar()->addWidget(bar_, 1);
        bar_->show();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 15);
    return !cancelled_;
}
