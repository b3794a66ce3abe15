#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace qv::forms {

// The title that message boxes and input boxes show when they have no
// caption of their own.
inline const QString kApplicationTitle = QStringLiteral("Quorvane RS-232");

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgResult { Ok, Cancel, Yes, No, Retry };

// Message box and input box: one service so that tests can answer them.
class DialogService {
public:
    virtual ~DialogService() = default;

    // An empty title shows the application title.
    virtual MsgResult msgBox(const QString& prompt, MsgButtons buttons, MsgIcon icon,
                             const QString& title = {}) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
};

// The real boxes, modal to the given window.
class QtDialogService final : public DialogService {
public:
    explicit QtDialogService(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    MsgResult msgBox(const QString& prompt, MsgButtons buttons, MsgIcon icon,
                     const QString& title = {}) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;

private:
    QWidget* m_parent;
};

inline QString titleOrApplication(const QString& title)
{
    return title.isEmpty() ? kApplicationTitle : title;
}

}  // namespace qv::forms
