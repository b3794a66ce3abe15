#include "forms/assistive_client.h"

namespace qv::forms {

namespace {
QAccessible::UpdateHandler g_client = nullptr;
}  // namespace

bool assistiveClientListening()
{
    return g_client || QAccessible::isActive();
}

void tellAssistiveClient(QAccessibleEvent* event)
{
    if (g_client)
        g_client(event);
    else
        QAccessible::updateAccessibility(event);
}

void setAssistiveClient(QAccessible::UpdateHandler client)
{
    g_client = client;
}

}  // namespace qv::forms
