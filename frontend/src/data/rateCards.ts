/**
 * The user's own deposit rate cards, kept as one JSON list in the setting
 * `fd_rate_cards`. Text that is not a JSON list reads as no cards.
 */
import { dbBatch, getSetting, setSetting, type Statement } from "@/bridge";
import { jsonPath, jsonSetStatement } from "./jsonEdit";
import { BUILTIN_BANKS, mergeRateCards, parseUserCards, USER_CARDS_KEY, type Bank, type UserCard } from "@/engines/rateCards";

export async function loadUserCards(): Promise<UserCard[]> {
  return parseUserCards(await getSetting(USER_CARDS_KEY));
}

export async function saveUserCards(cards: ReadonlyArray<UserCard>): Promise<void> {
  await setSetting(USER_CARDS_KEY, JSON.stringify(cards));
}

/** What the rate-card screens read: the user's cards and every bank with them merged in. */
export async function loadRateCards(): Promise<{ user: UserCard[]; banks: Bank[] }> {
  const user = await loadUserCards();
  return { user, banks: mergeRateCards(BUILTIN_BANKS, user) };
}

// Drops the cards of one bank, scheme and day from the list as it is stored now;
// text that is not a JSON list becomes an empty list first.
const DROP_CARD_SQL = `UPDATE settings SET value = (
  SELECT coalesce(json_group_array(json(j.value)), '[]')
  FROM json_each(CASE WHEN json_valid(settings.value) AND json_type(settings.value) = 'array' THEN settings.value ELSE '[]' END) AS j
  WHERE NOT (coalesce(json_extract(j.value, '$.bank'), '') = ? AND coalesce(json_extract(j.value, '$.scheme'), '') = ?
    AND coalesce(json_extract(j.value, '$.effective'), '') = ?)
) WHERE key = ?`;

const dropCard = (card: Pick<UserCard, "bank" | "scheme" | "effective">): Statement => ({
  sql: DROP_CARD_SQL,
  params: [card.bank, card.scheme, card.effective, USER_CARDS_KEY],
});

/**
 * Saves one card where the list is stored: any card of the same bank, scheme
 * and day is replaced, and a card saved meanwhile by another dialog stays.
 */
export async function saveUserCard(card: UserCard): Promise<void> {
  await dbBatch([dropCard(card), jsonSetStatement({ setting: USER_CARDS_KEY }, jsonPath("#"), card)]);
}

/** Removes one card (bank, scheme and day) from the stored list. */
export async function removeUserCard(card: Pick<UserCard, "bank" | "scheme" | "effective">): Promise<void> {
  await dbBatch([dropCard(card)]);
}
