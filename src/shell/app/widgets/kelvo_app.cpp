#include "shell/app/widgets/kelvo_app.h"

#include <QApplication>

#include <memory>

#include "shell/widgets/main_frame.h"

namespace kv {

int RunKelvo(QApplication& app)
{
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    return app.exec();
}

} // namespace kv
