-- A framed note in the main hall's top right corner, clear of the doors
-- and of the description band at the bottom: that scripts run, and what the
-- Tables library finds in our ship table.
local text = "Scripts on"
local first = tb.getShipClassByIndex(1)
local classes = tb.getNumShipClasses() .. " ship classes, first " .. (first and first.Name or "none")
local width = math.max(gr.getStringWidth(text), gr.getStringWidth(classes))
local line = gr.getFontHeight() + 2
local right = gr.getScreenWidth() - 8
local left = right - width - 12
local top = 8
local bottom = top + 2 * line + 4
gr.setColor(20, 24, 40)
gr.drawRectangle(left, top, right, bottom)
gr.setColor(140, 200, 255)
gr.drawRectangle(left, top, right, bottom, false)
gr.drawString(text, left + 6, top + 3)
gr.drawString(classes, left + 6, top + 3 + line)
