-- The frame rate in the flight's top right corner, where no gauge of the
-- HUD stands.
local seconds = ba.getFrametime(true)
if seconds > 0 then
	local text = string.format("%d fps", math.floor(1 / seconds + 0.5))
	gr.setColor(120, 220, 140)
	gr.drawString(text, gr.getScreenWidth() - gr.getStringWidth(text) - 8, 6)
end
