-- A framed note in the main hall's top right corner, clear of the doors
-- and of the description band at the bottom.
local text = "Scripts on"
local right = gr.getScreenWidth() - 8
local left = right - gr.getStringWidth(text) - 12
local top = 8
local bottom = top + gr.getFontHeight() + 6
gr.setColor(20, 24, 40)
gr.drawRectangle(left, top, right, bottom)
gr.setColor(140, 200, 255)
gr.drawRectangle(left, top, right, bottom, false)
gr.drawString(text, left + 6, top + 3)
