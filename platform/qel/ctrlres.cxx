/*
 * Copies the attributes a resource statement names onto an existing window; those it leaves out
 * keep their current values, except visibility, which is set either way.
 */
#include <qel/ctrlres.hxx>
#include <qel/window.hxx>

bool ApplyControlResource(Window& rWindow, const ResId& rId, const char* pKind, ResNode& rNode)
{
    if (!ResMgr::Resolve(rId, pKind, rNode))
    {
        rWindow.Show();
        return false;
    }
    if (rNode.GetAttr("style"))
        rWindow.SetStyle(WinBits(rNode.GetInt("style")));
    if (rNode.GetAttr("text"))
        rWindow.SetText(String(rNode.GetText("text").c_str()));
    if (rNode.GetAttr("pos"))
        rWindow.SetPosPixel(Point(rNode.GetInt("pos", 0), rNode.GetInt("pos", 1)));
    if (rNode.GetAttr("size"))
        rWindow.SetSizePixel(Size(rNode.GetInt("size", 0), rNode.GetInt("size", 1)));
    if (rNode.HasFlag("disable"))
        rWindow.Disable();
    // Comes last, so a window still hidden appears with its final text and place.
    rWindow.Show(!rNode.HasFlag("hide"));
    return true;
}
