export function sampleNote(bytes: number): string;
