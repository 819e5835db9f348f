// One-shot looks that sit on top of the game's own timing: a badge or a label that pops up, moves
// and fades out once on its own object's Animator (the state's clip ends invisible, so nothing has
// to hide it again), started again from the beginning whenever it is asked for anew.
#pragma once

namespace mirabelto {
class GameObject;
}

namespace mirabelto::game {

// Attaches what PlayPop drives, up front, so that a screen holds the same objects whether or not
// the look is ever played.
void PreparePop(GameObject* object_);

// Switches the object on and plays state_ once from the start; nothing for a missing object.
void PlayPop(GameObject* object_, const char* state_ = "In");

}  // namespace mirabelto::game
