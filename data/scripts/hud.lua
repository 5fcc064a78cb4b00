-- The flight's top right corner, where no gauge of the HUD stands: the
-- frame rate, and below it the player's hull and the ship the player
-- targets, read through the player's handle.
local right = gr.getScreenWidth() - 8
local function line(text, y)
	gr.drawString(text, right - gr.getStringWidth(text), y)
end

gr.setColor(120, 220, 140)
local seconds = ba.getFrametime(true)
if seconds > 0 then
	line(string.format("%d fps", math.floor(1 / seconds + 0.5)), 6)
end
-- Once the player's ship is gone (the death view, a ghost) the handle is a
-- plain object without a ship's members.
if plr and plr:getBreed() == "Ship" then
	local step = gr.getFontHeight() + 2
	local hull, max = plr.HitpointsLeft, plr.HitpointsMax
	if hull and max and max > 0 then
		line(string.format("Hull %d%%", math.floor(hull * 100 / max + 0.5)), 6 + step)
	end
	-- A ship without an AI record has no target (false), and a target that
	-- is not a ship has no name.
	local target = plr.Target
	if target and target:getBreed() == "Ship" then
		line("Target: " .. target.Name, 6 + 2 * step)
	end
end
